#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace varnek {

namespace {

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The number texts are built in ASCII with "." and given the real separator
// only here.
std::u16string widen(std::string_view ascii, char16_t separator) {
    std::u16string text;
    text.reserve(ascii.size());
    for (const char c : ascii)
        text += c == '.' ? separator : static_cast<char16_t>(c);
    return text;
}

void appendDecimal(std::string& text, std::uint64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    text.append(buffer, end);
}

struct Mantissa {
    bool negative = false;
    std::string digits;            // every digit, in order
    std::size_t integerDigits = 0; // how many of them stand before the separator
};

std::optional<Mantissa> readMantissa(std::u16string_view text, char16_t separator) {
    Mantissa mantissa;
    std::size_t i = 0;
    if (i < text.size() && text[i] == u'-') {
        mantissa.negative = true;
        ++i;
    }
    bool separatorSeen = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isDigit(c)) {
            mantissa.digits += static_cast<char>('0' + (c - u'0'));
        } else if (c == separator && !separatorSeen) {
            separatorSeen = true;
            mantissa.integerDigits = mantissa.digits.size();
        } else {
            return std::nullopt;
        }
    }
    if (mantissa.digits.empty())
        return std::nullopt;
    if (!separatorSeen)
        mantissa.integerDigits = mantissa.digits.size();
    return mantissa;
}

// "[+|-]digits". The value is held at a bound far beyond any exponent that
// can change a Fixed4, so "1E+99999999999" costs neither time nor memory.
std::optional<std::int64_t> readExponent(std::u16string_view text) {
    constexpr std::int64_t kBound = 1'000'000'000;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        if (value < kBound)
            value = value * 10 + (text[i] - u'0');
    }
    return negative ? -value : value;
}

std::optional<double> asciiToDouble(const std::string& ascii) {
    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

std::string fixed4ToAscii(Fixed4 value) {
    const bool negative = value.count < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value.count)
                                             : static_cast<std::uint64_t>(value.count);
    std::string text = negative ? "-" : "";
    appendDecimal(text, magnitude / Fixed4::kScale);
    auto fraction = magnitude % Fixed4::kScale;
    if (fraction != 0) {
        std::string digits(4, '0');
        for (auto i = digits.size(); i > 0; fraction /= 10)
            digits[--i] = static_cast<char>('0' + fraction % 10);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += '.';
        text += digits;
    }
    return text;
}

} // namespace

std::optional<Fixed4> textToFixed4(std::u16string_view text, char16_t separator) {
    const std::size_t e = text.find(u'E');
    const auto mantissa = readMantissa(text.substr(0, e), separator);
    if (!mantissa)
        return std::nullopt;
    std::int64_t exponent = 0;
    if (e != std::u16string_view::npos) {
        const auto read = readExponent(text.substr(e + 1));
        if (!read)
            return std::nullopt;
        exponent = *read;
    }

    // The value is 0.ddd... x 10^point once the leading zeros are gone.
    const std::string& digits = mantissa->digits;
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return Fixed4{0};
    const auto significant = std::string_view(digits).substr(firstNonZero);
    const std::int64_t point = static_cast<std::int64_t>(mantissa->integerDigits) -
                               static_cast<std::int64_t>(firstNonZero) + exponent;
    if (point > 16) // at least 10^16: beyond the range
        return std::nullopt;

    // Digit i weighs 10^(point + 3 - i) ten-thousandths.
    const auto digitAt = [&](std::int64_t i) -> unsigned {
        return i >= 0 && i < static_cast<std::int64_t>(significant.size())
                   ? static_cast<unsigned>(significant[static_cast<std::size_t>(i)] - '0')
                   : 0;
    };
    unsigned __int128 magnitude = 0;
    for (std::int64_t i = 0; i < point + 4; ++i)
        magnitude = magnitude * 10 + digitAt(i);
    if (digitAt(point + 4) >= 5)
        ++magnitude;

    const unsigned __int128 limit =
        static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) +
        (mantissa->negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    const auto count = static_cast<__int128>(magnitude);
    return Fixed4{static_cast<std::int64_t>(mantissa->negative ? -count : count)};
}

std::u16string fixed4ToText(Fixed4 value, char16_t separator) {
    return widen(fixed4ToAscii(value), separator);
}

double fixed4ToDouble(Fixed4 value) {
    // Through the exact decimal text: count / 10000.0 would round twice.
    return *asciiToDouble(fixed4ToAscii(value));
}

std::optional<std::u16string> doubleToText(double value, char16_t separator) {
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0)
        return u"0";

    // 800 places hold every digit of any double's exact value, so the
    // rounding below sees true halves.
    char buffer[850];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                   std::chars_format::scientific, 800)
                         .ptr;
    const std::string_view exact(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = exact.find('e');
    std::string digits = std::string(1, exact[0]) + std::string(exact.substr(2, e - 2));
    int exponent = 0;
    std::from_chars(exact.data() + e + (exact[e + 1] == '+' ? 2 : 1), exact.data() + exact.size(),
                    exponent);

    constexpr std::size_t kDigits = 15;
    const bool roundUp = digits[kDigits] >= '5';
    digits.resize(kDigits);
    if (roundUp) {
        std::size_t i = kDigits;
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0) {
            digits[0] = '1';
            ++exponent;
        } else {
            ++digits[i - 1];
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);

    std::string text = value < 0 ? "-" : "";
    if (exponent >= -4 && exponent < 15) {
        if (exponent >= 0) {
            const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() < integerDigits)
                digits.resize(integerDigits, '0');
            text += digits.substr(0, integerDigits);
            if (digits.size() > integerDigits)
                text += '.' + digits.substr(integerDigits);
        } else {
            text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
    } else {
        text += digits[0];
        if (digits.size() > 1)
            text += '.' + digits.substr(1);
        text += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            text += '0';
        appendDecimal(text, static_cast<std::uint64_t>(magnitude));
    }
    return widen(text, separator);
}

std::optional<double> textToDouble(std::u16string_view text, char16_t separator) {
    const auto mantissa = readMantissa(text, separator);
    if (!mantissa)
        return std::nullopt;
    const std::string_view digits = mantissa->digits;
    const std::string_view integer = digits.substr(0, mantissa->integerDigits);
    const std::string_view fraction = digits.substr(mantissa->integerDigits);
    std::string ascii = mantissa->negative ? "-" : "";
    ascii += integer.empty() ? "0" : std::string(integer);
    ascii += '.';
    ascii += fraction.empty() ? "0" : std::string(fraction);
    return asciiToDouble(ascii);
}

std::optional<std::int16_t> textToInt16(std::u16string_view text) {
    if (text.empty())
        return std::nullopt;
    int value = 0;
    for (const char16_t c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > std::numeric_limits<std::int16_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

std::u16string int16ToText(std::int16_t value) {
    char buffer[8];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return widen(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), u'.');
}

double powerOfTen(std::int16_t e) {
    std::string ascii = "1e";
    char buffer[8];
    ascii.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, e).ptr);
    double value = 0;
    if (std::from_chars(ascii.data(), ascii.data() + ascii.size(), value).ec != std::errc())
        return e > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return value;
}

} // namespace varnek
