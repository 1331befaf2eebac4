#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace varnek {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Widens byte by byte, so it is right for ASCII texts only.
std::u16string widen(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::string narrow(const std::u16string& text) {
    std::string ascii;
    for (const char16_t c : text)
        ascii += c < 0x80 ? static_cast<char>(c) : '?';
    return ascii;
}

// Rounding comes after the exponent is applied: the 32 decimals before E+32 end as exactly 1, a
// count of 10000. It also comes before the range check, so 922337203685477.58074 still fits as
// kMax. Zero stays zero whatever its exponent, even one with twenty digits that no 64-bit integer
// can hold.
TEST(TextToFixed4, ReadsExactlyThenRoundsHalvesAwayFromZero) {
    struct Row {
        const char* text;
        std::int64_t count;
    } rows[] = {
        {"0", 0},
        {"-0", 0},
        {"15", 150000},
        {"1.5", 15000},
        {"-0.25", -2500},
        {"12.", 120000}, // a separator typed last
        {".5", 5000},    // no digit before the separator
        {"007", 70000},
        {"0.00005", 1}, // half: away from zero
        {"-0.00005", -1},
        {"0.000049999", 0},
        {"1.23455", 12346},
        {"0.3333333333333", 3333},
        {"0.6666666666666", 6667},
        {"3.333333333E-05", 0}, // the display of 1 / 30000
        {"3.333333333E-04", 3},
        {"1.5E+3", 15'000'000},
        {"1.5E3", 15'000'000},
        {"25E-1", 25000},
        {"1E+14", 1'000'000'000'000'000'000},
        {"0E+99999999999999999999", 0},
        {"1E-99999999999999999999", 0},
        {"0.00000000000000000000000000000001E+32", 10000},
        {"922337203685477.5807", kMax},
        {"922337203685477.58074", kMax},
        {"-922337203685477.5808", kMin},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(textToFixed4(widen(row.text), u'.'), Fixed4{row.count});
    }
}

// A number needs at least one digit, may start with a minus but not a plus, and takes a capital E
// followed by digits. Blanks and grouping marks are refused, not skipped. 922337203685477.58075 is
// a half, so it rounds up to one count past kMax.
TEST(TextToFixed4, FailsOnTextsThatAreNoNumberOrBeyondTheRange) {
    const char* texts[] = {
        // no number
        "",
        "-",
        ".",
        "-.",
        "1.2.3",
        "1..",
        "+1",
        " 1",
        "1 ",
        "1,5",
        "1e5",
        "E5",
        "-E5",
        "1E",
        "1E+",
        "1E-",
        "1E--5",
        "1E5.5",
        "1EE5",
        "--1",
        "1-",
        "0x10",
        "1'000",
        // beyond the range
        "999999999999999",
        "922337203685477.5808",
        "922337203685477.58075",
        "-922337203685477.58085",
        "1E+16",
        "1E+99999999999999999999",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(textToFixed4(widen(text), u'.'), std::nullopt);
    }
}

// Zeros in front or far behind the separator add nothing however many there are, while ten
// thousand zeros after a 1 put it out of range.
TEST(TextToFixed4, LongTextsEndCleanly) {
    EXPECT_EQ(textToFixed4(u"1" + std::u16string(10000, u'0'), u'.'), std::nullopt);
    EXPECT_EQ(textToFixed4(u"0." + std::u16string(10000, u'0') + u"1", u'.'), Fixed4{0});
    EXPECT_EQ(textToFixed4(std::u16string(10000, u'0') + u"1", u'.'), Fixed4{10000});
    EXPECT_EQ(textToFixed4(std::u16string(10000, u'.'), u'.'), std::nullopt);
    EXPECT_EQ(textToFixed4(u"5" + std::u16string(10000, u'.'), u'.'), std::nullopt);
}

// Trailing zeros are dropped from the fraction but not from the integer part: 100000 is "10", not
// "1". The sign must be kept when the integer part is 0, as in -0.25. kMin has no positive
// counterpart in 64 bits, so it can't simply be negated first.
TEST(Fixed4ToText, WritesTheShortestExactText) {
    struct Row {
        std::int64_t count;
        const char* text;
    } rows[] = {
        {0, "0"},
        {150000, "15"},
        {15000, "1.5"},
        {-2500, "-0.25"},
        {1, "0.0001"},
        {100000, "10"},
        {10010000, "1001"},
        {kMax, "922337203685477.5807"},
        {kMin, "-922337203685477.5808"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(narrow(fixed4ToText({row.count}, u'.')), row.text);
    }
    EXPECT_EQ(fixed4ToText({-15000}, u','), u"-1,5");
}

TEST(Fixed4ToDouble, GivesTheNearestDouble) {
    EXPECT_EQ(fixed4ToDouble({15000}), 1.5);
    EXPECT_EQ(fixed4ToDouble({-1}), -0.0001);
    EXPECT_EQ(fixed4ToDouble({kMin}), -922337203685477.5808);
    // count / 10000.0 would round twice and land one double higher.
    EXPECT_EQ(fixed4ToDouble({4611686018427388417}), 461168601842738.8417);
}

// The value is rounded to 15 significant digits first, and the rounded value picks the form: plain
// from 0.0001 up to below 1E+15, with an exponent outside that. So 999999999999999.9 becomes
// 1E+15. The exponent has a sign and at least two digits, trailing zeros of the mantissa are
// dropped, and minus zero is written "0".
TEST(DoubleToText, RoundsToFifteenDigitsAndPicksTheForm) {
    struct Row {
        double value;
        const char* text;
    } rows[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {123, "123"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {70000.0 / 3, "23333.3333333333"},
        {22.0 / 7, "3.14285714285714"},
        {123456789012345.6, "123456789012346"},
        {1e14, "100000000000000"},
        {0.0001, "0.0001"},
        {0.000099999999999999995, "0.0001"}, // rounds up into the plain form
        {0.00009999999999, "9.999999999E-05"},
        {1.0 / 30000, "3.33333333333333E-05"},
        {-1.0 / 30000, "-3.33333333333333E-05"},
        {1e-5, "1E-05"},
        {1e15, "1E+15"},
        {999999999999999.9, "1E+15"},
        {1.23456789012345e16, "1.23456789012345E+16"},
        {1e-300, "1E-300"},
        {1e300, "1E+300"},
        // 1000000000000005 is exact in a double: its halfway sixteenth digit
        // rounds away from zero.
        {1000000000000005.0, "1.00000000000001E+15"},
        {-1000000000000005.0, "-1.00000000000001E+15"},
        {500000000000002.5 / 0.5, "1.00000000000001E+15"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(doubleToText(row.value, u'.'), widen(row.text));
    }
    EXPECT_EQ(doubleToText(-1.0 / 30000, u','), u"-3,33333333333333E-05");
    EXPECT_EQ(doubleToText(std::numeric_limits<double>::infinity(), u'.'), std::nullopt);
    EXPECT_EQ(doubleToText(std::nan(""), u'.'), std::nullopt);
}

// Unlike textToFixed4, this reader refuses exponents, so a caller must split off the exponent part
// first.
TEST(TextToDouble, ReadsPlainTextsOnly) {
    EXPECT_EQ(textToDouble(u"3.", u'.'), 3.0);
    EXPECT_EQ(textToDouble(u"-1.5", u'.'), -1.5);
    EXPECT_EQ(textToDouble(u".5", u'.'), 0.5);
    EXPECT_EQ(textToDouble(u"3.333333333", u'.'), 3.333333333);
    EXPECT_EQ(textToDouble(u"1,5", u','), 1.5);
    for (const char* text : {"", "-", ".", "1.2.3", "1E5", "+1", "1,5", " 1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(textToDouble(widen(text), u'.'), std::nullopt);
    }
}

// Digits only, so despite the signed type the result lies between 0 and 32767. Leading zeros are
// allowed in any number, which covers exponent digits such as "05".
TEST(TextToInt16, ReadsDigitsIntoTheSixteenBitRange) {
    EXPECT_EQ(textToInt16(u"05"), 5);
    EXPECT_EQ(textToInt16(u"32767"), 32767);
    EXPECT_EQ(textToInt16(std::u16string(10000, u'0') + u"7"), 7);
    for (const char* text : {"", "32768", "99999999999999999999", "-1", "+1", "1a", " 1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(textToInt16(widen(text)), std::nullopt);
    }
}

TEST(IntegerConversions, WriteDecimalTextAndExactPowers) {
    EXPECT_EQ(int16ToText(0), u"0");
    EXPECT_EQ(int16ToText(-32768), u"-32768");
    EXPECT_EQ(powerOfTen(5), 100000.0);
    // Powers of ten up to 10^22 are exact in a double, so equality is the right test here.
    EXPECT_EQ(powerOfTen(19), 1e19);
    EXPECT_EQ(powerOfTen(-3), 0.001);
    // Too large a power gives infinity instead of failing; doubleToText refuses that value.
    EXPECT_EQ(powerOfTen(32767), std::numeric_limits<double>::infinity());
}

} // namespace
} // namespace varnek
