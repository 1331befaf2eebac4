#include "core/text_encoding.h"

#include "core/utf8.h"

namespace varnek {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

char16_t unitAt(std::string_view bytes, std::size_t at, TextEncoding encoding) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return encoding == TextEncoding::Utf16LittleEndian ? static_cast<char16_t>(first | second << 8)
                                                       : static_cast<char16_t>(first << 8 | second);
}

void appendUnit(char16_t unit, TextEncoding encoding, std::string& bytes) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    if (encoding == TextEncoding::Utf16LittleEndian) {
        bytes += low;
        bytes += high;
    } else {
        bytes += high;
        bytes += low;
    }
}

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Pairs of surrogates become one code point; a lone surrogate keeps its own
// number, so that it comes back as it was.
std::string utf16ToText(std::string_view units, TextEncoding encoding) {
    std::string text;
    text.reserve(units.size());
    for (std::size_t at = 0; at + 1 < units.size(); at += 2) {
        char32_t c = unitAt(units, at, encoding);
        if (isHighSurrogate(c) && at + 3 < units.size()) {
            const char16_t next = unitAt(units, at + 2, encoding);
            if (isLowSurrogate(next)) {
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                at += 2;
            }
        }
        appendUtf8(c, text);
    }
    return text;
}

bool isContinuation(std::string_view text, std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The code point that begins at text[at] and the number of bytes it takes;
// U+FFFD and one byte where no sequence of one to four bytes begins there.
// A surrogate's three bytes give the surrogate.
char32_t codePointAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    length = lead < 0x80   ? 1
             : lead < 0xC2 ? 0
             : lead < 0xE0 ? 2
             : lead < 0xF0 ? 3
             : lead < 0xF5 ? 4
                           : 0;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(text, at + i)) {
            length = 0;
            break;
        }
        c = c << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    const bool shortest =
        length < 3 || (length == 3 && c >= 0x800) || (length == 4 && c >= 0x10000 && c <= 0x10FFFF);
    if (length == 0 || !shortest) {
        length = 1;
        return 0xFFFD;
    }
    return c;
}

void appendTextAsUtf16(std::string_view text, TextEncoding encoding, std::string& bytes) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        const char32_t c = codePointAt(text, at, length);
        at += length;
        if (c >= 0x10000) {
            appendUnit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), encoding, bytes);
            appendUnit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), encoding, bytes);
        } else {
            appendUnit(static_cast<char16_t>(c), encoding, bytes);
        }
    }
}

} // namespace

FileText decodeFileText(std::string_view bytes) {
    FileText file;
    if (startsWith(bytes, kUtf16LittleEndianMark) || startsWith(bytes, kUtf16BigEndianMark)) {
        file.encoding = startsWith(bytes, kUtf16LittleEndianMark) ? TextEncoding::Utf16LittleEndian
                                                                  : TextEncoding::Utf16BigEndian;
        file.byteOrderMark = bytes.substr(0, 2);
        bytes.remove_prefix(2);
        if (bytes.size() % 2 != 0) {
            file.oddByte = bytes.substr(bytes.size() - 1);
            bytes.remove_suffix(1);
        }
        file.text = utf16ToText(bytes, file.encoding);
        return file;
    }
    if (startsWith(bytes, kUtf8Mark)) {
        file.byteOrderMark = kUtf8Mark;
        bytes.remove_prefix(kUtf8Mark.size());
    }
    file.text = bytes;
    return file;
}

std::string encodeFileText(const FileText& file) {
    if (file.encoding == TextEncoding::EightBit)
        return file.byteOrderMark + file.text;
    std::string bytes = file.byteOrderMark;
    bytes.reserve(bytes.size() + 2 * file.text.size() + file.oddByte.size());
    appendTextAsUtf16(file.text, file.encoding, bytes);
    return bytes + file.oddByte;
}

} // namespace varnek
