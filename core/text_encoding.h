#ifndef VARNEK_CORE_TEXT_ENCODING_H
#define VARNEK_CORE_TEXT_ENCODING_H

#include <string>
#include <string_view>

namespace varnek {

// A settings file's bytes as the 8-bit text that is read and edited, and
// back again byte for byte. A file that begins with a UTF-16 byte-order mark
// (as some editors save INI files) is turned into UTF-8 and goes back to
// UTF-16 behind the same mark; a UTF-8 mark is set aside; any other file is
// taken as it stands.

enum class TextEncoding { EightBit, Utf16LittleEndian, Utf16BigEndian };

struct FileText {
    TextEncoding encoding = TextEncoding::EightBit;
    std::string byteOrderMark; // the bytes the file began with, or empty
    std::string text;          // what follows the mark, as 8-bit text
    std::string oddByte;       // the last byte of a UTF-16 file of odd length
};

FileText decodeFileText(std::string_view bytes);

// The bytes of a file text. Whatever decodeFileText made of some bytes
// encodes back to those very bytes, lone surrogates included; in text put
// into a UTF-16 file, a byte that begins no UTF-8 sequence becomes U+FFFD.
std::string encodeFileText(const FileText& file);

} // namespace varnek

#endif
