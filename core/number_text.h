#ifndef VARNEK_CORE_NUMBER_TEXT_H
#define VARNEK_CORE_NUMBER_TEXT_H

#include "core/fixed4.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnek {

// The conversions between numbers and the texts that the display and the
// tape show. Every one takes the decimal separator as an argument and uses
// exactly that character, whatever it is (a blank included).
//
// They never call strtod, printf, std::to_string for floating point or
// streams: once the window exists the C library runs in the user's locale,
// and those calls would read and write "1,5" or "1.5" depending on it. We
// use std::from_chars / std::to_chars, which ignore the locale, and our own
// digit handling.
//
// The readers accept: an optional "-" in front; decimal digits with at most
// one separator, which may stand first or last ("12." reads 12); at least one
// digit. No blanks, no "+" in front, no thousands separators. Readers that
// take an exponent accept "E" (upper case only), an optional sign and one or
// more digits. Anything else is no number: the reader returns nothing.

// Reads the text exactly, exponent included, then rounds it to the nearest
// ten-thousandth, halves away from zero. Nothing when it is no number or
// lies outside the Fixed4 range.
std::optional<Fixed4> textToFixed4(std::u16string_view text, char16_t separator);

// "-" for negatives, the integer digits, then the separator and the
// fraction without trailing zeros only when the fraction isn't zero.
std::u16string fixed4ToText(Fixed4 value, char16_t separator);

// The double nearest to the value.
double fixed4ToDouble(Fixed4 value);

// The value rounded to 15 significant digits, halves (of the double's exact
// value) away from zero; trailing zeros dropped; zero is "0" whatever its
// sign. Plain form when the rounded magnitude is at least 0.0001 and below
// 10^15, otherwise d[.ddd]E+XX / E-XX. Nothing for infinities and NaN.
std::optional<std::u16string> doubleToText(double value, char16_t separator);

// Reads a text without exponent as a double.
std::optional<double> textToDouble(std::u16string_view text, char16_t separator);

// Reads decimal digits (no sign, leading zeros allowed) into the 16-bit
// signed range.
std::optional<std::int16_t> textToInt16(std::u16string_view text);

std::u16string int16ToText(std::int16_t value);

// 10^e as the nearest double (exact for 0 <= e <= 22).
double powerOfTen(std::int16_t e);

} // namespace varnek

#endif
