#ifndef VARNEK_CORE_UTF8_H
#define VARNEK_CORE_UTF8_H

#include <string>
#include <string_view>

namespace varnek {

// The program's UTF-16 text as the system's 8-bit text, UTF-8 here: what the
// tape prints and what the settings file holds. A lone surrogate stands for
// no character and becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

// Appends the UTF-8 form of one code point up to U+10FFFF; a surrogate
// code point takes the three bytes that its number would.
void appendUtf8(char32_t c, std::string& bytes);

} // namespace varnek

#endif
