#include "core/keypad_engine.h"
#include "core/tape_log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <stdexcept>

namespace varnek {
namespace {

// Records what the engine asks of the window. JoueSon can run one waiting
// key, as the real click sound does when it lets pending events run.
class FakeHost : public KeypadHost {
public:
    // Holds the same text as a fresh display, so a sequence that ends on "0" compares equal even
    // if no change was reported.
    std::u16string shown = u"0";
    bool errorMark = false;
    int clicks = 0;
    int focusReturns = 0;
    bool focusFails = false;
    std::function<void()> waitingKey;

    void displayChanged(const std::u16string& aff) override { shown = aff; }
    void setErrorMarkVisible(bool visible) override { errorMark = visible; }
    void JoueSon() override {
        ++clicks;
        // The key is moved to a local and the member emptied before the call. The key clicks in
        // its turn and comes back here, so a key still stored would run itself again without end.
        // A moved-from std::function has no specified content, hence the explicit nullptr.
        if (auto key = std::move(waitingKey)) {
            waitingKey = nullptr;
            key();
        }
    }
    void focusEnter() override {
        // Counted before the throw, so a refused focus still counts as a request.
        ++focusReturns;
        if (focusFails)
            throw std::runtime_error("the Enter button can't take the focus");
    }
};

// One character per code unit; what is not ASCII becomes '?', so it can't pass for an expected
// digit or separator.
std::string narrow(const std::u16string& text) {
    std::string ascii;
    for (const char16_t c : text)
        ascii += c < 0x80 ? static_cast<char>(c) : '?';
    return ascii;
}

// Keys as characters: digits, '.' separator, '=', '/', 'x', '-', '+', '%',
// 'd' delete, 'n' change sign, 'c' clear; blanks are skipped.
std::int16_t keyIndex(char key) {
    // The position in this string gives the index after the ten digits: '.' is 10, '=' is 11, 'x'
    // is 13 and 'c' is 19. The order must stay that of the engine's keys, and a key passed in must
    // be a digit or one of these characters.
    const std::string others = ".=/x-+%dnc";
    if (key >= '0' && key <= '9')
        return static_cast<std::int16_t>(key - '0');
    return static_cast<std::int16_t>(10 + others.find(key));
}

class Calculator : public testing::Test {
protected:
    Calculator() {
        // mkstemp writes the chosen name over the X's, so it needs a writable string. It also
        // creates the file; the descriptor is closed at once because the log opens the file by its
        // path.
        std::string name = testing::TempDir() + "varnek_tape_XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd >= 0)
            close(fd);
        path_ = name;
        tape_.open(path_);
    }
    ~Calculator() override {
        tape_.close();
        std::remove(path_.c_str());
    }

    void press(const std::string& keys) {
        for (const char key : keys) {
            if (key != ' ')
                engine_.Btn_Click(keyIndex(key));
        }
    }

    std::string aff() const { return narrow(engine_.Aff()); }

    // The tape's lines, joined by ", ".
    std::string tape() const {
        // The file is read while tape_ still has it open, so this sees a line only if print has
        // already passed it on to the file.
        std::ifstream file(path_, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        std::string lines;
        for (std::size_t start = 0; start < bytes.size();) {
            const auto end = bytes.find("\r\n", start);
            // Text after the last CR LF is returned with a mark instead of being dropped, so a
            // line without its ending fails the comparison.
            if (end == std::string::npos)
                return lines + " [unterminated: " + bytes.substr(start) + "]";
            lines += (lines.empty() ? "" : ", ") + bytes.substr(start, end - start);
            start = end + 2;
        }
        return lines;
    }

    std::string path_;
    FakeHost host_;
    TapeLog tape_;
    // Built from host_ and tape_, so it must stay declared after them: members are built in order
    // of declaration and destroyed in reverse.
    KeypadEngine engine_{host_, tape_};
};

// One row: the keys to press, then the whole tape, the display and the error mark expected after
// the last key.
struct Sequence {
    const char* name;
    const char* keys;
    const char* tape;
    const char* display;
    bool errorMark;
};

// GoogleTest finds this overload by the argument's namespace and prints the keys for a row instead
// of its raw bytes.
void PrintTo(const Sequence& row, std::ostream* out) {
    *out << row.keys;
}

class KeySequence : public Calculator, public testing::WithParamInterface<Sequence> {};

TEST_P(KeySequence, PrintsTheTapeAndShowsTheDisplay) {
    const Sequence& row = GetParam();
    press(row.keys);
    EXPECT_EQ(tape(), row.tape);
    EXPECT_EQ(aff(), row.display);
    EXPECT_EQ(host_.shown, engine_.Aff());
    EXPECT_EQ(host_.errorMark, row.errorMark);
    // Every key clicks once and gives the focus back.
    std::string keys = row.keys;
    // press skips blanks without a click, so they must not count here either. The totals match the
    // number of keys because no row sets a waiting key.
    keys.erase(std::remove(keys.begin(), keys.end(), ' '), keys.end());
    EXPECT_EQ(host_.clicks, static_cast<int>(keys.size()));
    EXPECT_EQ(host_.focusReturns, static_cast<int>(keys.size()));
}

// GoogleTest makes the name part of the test's name, so it must be unique within its table and
// free of blanks and punctuation.
std::string sequenceName(const testing::TestParamInfo<Sequence>& info) {
    return info.param.name;
}

// Operators work from left to right: 2+3x4 evaluates 5 at the "x", then 20. The second operand is
// the display while an entry is in progress, and Mem once something has been evaluated: 5+3=
// leaves 3 in Mem, so += gives 8 + 3 = 11. Percent takes its share of the pending operand, 10% of
// 200 being 20, without ending that choice: after 10+10+ it shows 4, yet "=" still adds Mem, 20 +
// 10 = 30. 100000000% of 100000000 fails because the product overflows before the division by 100.
const Sequence kOperatorKeys[] = {
    {"Sum", "12+3=", "12, +, 3, =, 15", "15", false},
    {"ChainLeftToRight", "2+3x4=", "2, +, 3, x, 5, 4, =, 20", "20", false},
    {"TypedDisplayIsSecondOperand", "5+=", "5, +, 5, =, 10", "10", false},
    {"OperatorAfterResultReusesMem", "5+3=+=", "5, +, 3, =, 8, 8, +, 8, =, 11", "11", false},
    {"MultiplyAfterResultReusesMem", "2+3=x=", "2, +, 3, =, 5, 5, x, 5, =, 15", "15", false},
    {"SecondEqualsRepeatsNothing", "5+3==", "5, +, 3, =, 8, 8, =", "8", false},
    {"EqualsWithNothingPending", "7=", "7, =", "7", false},
    {"TwoOperatorsInARow", "5+x3=", "5, +, 5, x, 10, 3, =, 30", "30", false},
    {"PercentOfPendingOperand", "200+10%=", "200, +, 10, %, 20, =, 220", "220", false},
    {"PercentWithNothingPending", "50%", "50, %", "0", false},
    {"PercentAfterEvaluation", "10+10+%=", "10, +, 10, +, 20, 20, %, 4, =, 30", "30", false},
    {"PercentTwice", "200+10%%", "200, +, 10, %, 20, %", "40", false},
    {"DigitAfterPercent", "200+10%5=", "200, +, 10, %, 5, =, 205", "205", false},
    {"PercentOverflow", "100000000+100000000%", "100000000, +, 100000000, %", "0", true},
    {"EqualsAfterPercentOverflow",
     "100000000+100000000%=", "100000000, +, 100000000, %, 0, =, 100000000", "100000000", false},
    {"PercentOfNoNumber", "5+1.2.3%", "5, +, 1.2.3, %", "0", true},
    // Percent writes its quotient whole, past the display cap.
    {"PercentIsNotCapped", "12345678901.2345n+1%", "-12345678901.2345, +, 1, %",
     "-123456789.012345", false},
    {"DivisionByZero", "5/0=", "5, /, 0, =, 0", "0", true},
    {"ZeroByZero", "0/0=", "0, /, 0, =, 0", "0", true},
    {"ChainGoesOnFromZeroAfterFailure", "5/0+2=", "5, /, 0, +, 0, 2, =, 2", "2", false},
};
INSTANTIATE_TEST_SUITE_P(OperatorKeys, KeySequence, testing::ValuesIn(kOperatorKeys), sequenceName);

// A result with a separator is cut to 15 characters, the separator included. A negative exponent
// first shortens the mantissa by its own value: 1.42857142857143E-07 has 16 mantissa characters,
// keeps 16 - 7 = 9 and becomes 1.4285714E-07. 1.5625E-05 would keep 6 - 5 = 1, so it stays whole.
// Under the cap, 1.23456789012345E+16 has room for 1.234567890, whose last zero is then dropped.
// Operands are read back from the display to four places, so 1/3 goes on as 0.3333 and times 3
// gives 0.9999.
const Sequence kEvaluation[] = {
    {"OneThirdCappedTo15", "1/3=", "1, /, 3, =, 0.3333333333333", "0.3333333333333", false},
    {"TwentyTwoSevenths", "22/7=", "22, /, 7, =, 3.1428571428571", "3.1428571428571", false},
    {"ExponentCorrection", "1/30000=", "1, /, 30000, =, 3.333333333E-05", "3.333333333E-05", false},
    {"ExponentCorrectionSeven", "1/7000000=", "1, /, 7000000, =, 1.4285714E-07", "1.4285714E-07",
     false},
    {"SmallestQuotient", "1/10000=", "1, /, 10000, =, 0.0001", "0.0001", false},
    {"PositiveExponentUnchanged", "100000000000000/0.01=", "100000000000000, /, 0.01, =, 1E+16",
     "1E+16", false},
    {"CapDropsFraction", "123456789012345+0.5=", "123456789012345, +, 0.5, =, 123456789012345",
     "123456789012345", false},
    {"CapKeepsSeparator15th", "12345678901234+0.5=", "12345678901234, +, 0.5, =, 12345678901234.",
     "12345678901234.", false},
    {"NoSeparatorNoCap", "500000000000000n-400000000000000=",
     "-500000000000000, -, 400000000000000, =, -900000000000000", "-900000000000000", false},
    {"ExactDecimalSum", "0.1+0.2=", "0.1, +, 0.2, =, 0.3", "0.3", false},
    {"ProductRounded", "1.2345x1.2345=", "1.2345, x, 1.2345, =, 1.524", "1.524", false},
    {"OperandReadToFourPlaces",
     "1/3=x3=", "1, /, 3, =, 0.3333333333333, 0.3333333333333, x, 3, =, 0.9999", "0.9999", false},
    {"OperandRoundedUp", "2/3=x3=", "2, /, 3, =, 0.6666666666666, 0.6666666666666, x, 3, =, 2.0001",
     "2.0001", false},
    {"ExponentFormOperand",
     "1/30000=+1=", "1, /, 30000, =, 3.333333333E-05, 3.333333333E-05, +, 1, =, 1", "1", false},
    {"ExponentOperandOverflows", "100000000000000/0.01=+1=",
     "100000000000000, /, 0.01, =, 1E+16, 1E+16, +, 1, =, 0", "0", true},
    {"NeverMinusZero", "0/5n=", "0, /, -5, =, 0", "0", false},
    {"OperandOutOfRange", "999999999999999+1=", "999999999999999, +, 1, =, 0", "0", true},
    {"SumOverflows",
     "900000000000000+100000000000000=", "900000000000000, +, 100000000000000, =, 0", "0", true},
    {"ProductOverflows", "30000000x40000000=", "30000000, x, 40000000, =, 0", "0", true},
    {"OperandNoNumber", "1.2.3+1=", "1.2.3, +, 1, =, 0", "0", true},
    // Mended: the exponent correction would leave no digit after the
    // separator; the mantissa is kept instead.
    {"MendedKeptLengthOne", "1/64000=", "1, /, 64000, =, 1.5625E-05", "1.5625E-05", false},
    {"MendedKeptLengthZero", "1/32000=", "1, /, 32000, =, 3.125E-05", "3.125E-05", false},
    {"MendedKeptLengthNegative", "1/20000=", "1, /, 20000, =, 5E-05", "5E-05", false},
    {"MendedNegativeKeptLengthTwo", "1n/64000=", "-1, /, 64000, =, -1.5625E-05", "-1.5625E-05",
     false},
    {"MendedLongMantissaShortened", "0.0001/922337203685477=",
     "0.0001, /, 922337203685477, =, 1.084202172E-19", "1.084202172E-19", false},
    // Mended: the display cap never cuts into an exponent or the integer part.
    {"MendedCapShortensMantissa", "123456789012345/0.01=",
     "123456789012345, /, 0.01, =, 1.23456789E+16", "1.23456789E+16", false},
    {"MendedCapNegativeExponentForm", "1n/30000=", "-1, /, 30000, =, -3.33333333E-05",
     "-3.33333333E-05", false},
    {"MendedCapKeepsIntegerPart", "123456789012345n-0.5=",
     "-123456789012345, -, 0.5, =, -123456789012345", "-123456789012345", false},
};
INSTANTIATE_TEST_SUITE_P(Evaluation, KeySequence, testing::ValuesIn(kEvaluation), sequenceName);

// An ellipsis is cut before the next key does its work: 5.... ends as "5.", since the fourth
// separator finds "5". Delete falls back to "0" when no digit would remain, so -5 does not become
// "-". A digit typed on "-0" keeps the sign, unless an operator or "=" came before, when the digit
// replaces the display. Clear prints a "0" line and leaves Mem alone, hence 0 + 3 = 3 in
// ClearKeepsMem.
const Sequence kEditingKeys[] = {
    {"FirstDigit", "7", "", "7", false},
    {"ZerosOnZero", "00", "", "0", false},
    {"ZerosOnMinusZero", "0n0", "", "-0", false},
    {"DigitKeepsSignOfMinusZero", "0n5", "", "-5", false},
    {"DigitAfterOperatorReplacesMinusZero", "0+n5", "0, +", "5", false},
    {"DigitAfterEqualsReplacesResult", "5+3=2", "5, +, 3, =, 8", "2", false},
    {"SeparatorAfterEquals", "5+3=.", "5, +, 3, =, 8", "0.", false},
    {"SeparatorsAppendedWithoutTest", "0n..", "", "-0..", false},
    {"EllipsisShownUntilNextKey", "5...", "", "5...", false},
    {"EllipsisCutThenSeparator", "5....", "", "5.", false},
    {"EllipsisCutThenDelete", "5...d", "", "0", false},
    {"EllipsisCutThenSign", "5...n", "", "-5", false},
    {"EllipsisNeverPrinted", "5...+", "5, +", "5", false},
    {"EllipsisAfterFraction", "1.5...3", "", "1.53", false},
    {"DeleteOneCharacter", "5d", "", "0", false},
    {"DeleteMinusDigit", "5nd", "", "0", false},
    {"DeleteMinusZero", "0nd", "", "0", false},
    {"DeleteLastDigit", "12d", "", "1", false},
    {"DeleteKeepsSign", "12nd", "", "-1", false},
    {"DeleteSeparatorOfZero", "0.d", "", "0", false},
    {"DeleteLeavesSeparator", "1.5d", "", "1.", false},
    {"SignOfZero", "0n", "", "-0", false},
    {"SignTwice", "0nn", "", "0", false},
    {"SignOfResultThenDigit", "5+3=n2", "5, +, 3, =, 8", "2", false},
    {"ClearKeepsMem", "5+3=c+=", "5, +, 3, =, 8, 0, 0, +, 0, =, 3", "3", false},
    {"ClearHidesErrorMark", "5/0=c", "5, /, 0, =, 0, 0", "0", false},
};
INSTANTIATE_TEST_SUITE_P(EditingKeys, KeySequence, testing::ValuesIn(kEditingKeys), sequenceName);

TEST_F(Calculator, OperatorKeysSetRegistersAndFlags) {
    press("7=");
    EXPECT_EQ(engine_.Att(), u"0");
    EXPECT_EQ(engine_.Op(), u"");
    EXPECT_TRUE(engine_.NouvelleSaisie());
    EXPECT_TRUE(engine_.SaisieEnCours()); // nothing was evaluated

    press("5x");
    EXPECT_EQ(engine_.Att(), u"5");
    // The register holds a capital X, while the tape gets a small x.
    EXPECT_EQ(engine_.Op(), u"X");

    press("0/"); // 5 x 0, then divide pending on the product
    EXPECT_EQ(engine_.Att(), u"0");
    EXPECT_EQ(engine_.Mem(), u"0");
    EXPECT_EQ(engine_.Op(), u"/");
    EXPECT_FALSE(engine_.SaisieEnCours());
}

TEST_F(Calculator, FailedEvaluationClearsEntryAndKeepsMem) {
    press("5/0=");
    EXPECT_EQ(engine_.Mem(), u"0");
    EXPECT_EQ(engine_.Att(), u"0");
    EXPECT_FALSE(engine_.SaisieEnCours());
    EXPECT_TRUE(engine_.NouvelleSaisie());
}

// After a failed percent the entry still counts as in progress, so a following "=" takes the
// displayed 0 as second operand. EqualsAfterPercentOverflow shows this on the tape.
TEST_F(Calculator, FailedPercentLeavesOperandsAndEntry) {
    press("5+1.2.3%");
    EXPECT_EQ(engine_.Att(), u"5");
    EXPECT_EQ(engine_.Op(), u"+");
    EXPECT_EQ(engine_.Mem(), u"0");
    EXPECT_TRUE(engine_.SaisieEnCours());
    EXPECT_TRUE(engine_.NouvelleSaisie());
}

TEST_F(Calculator, IndexOutsideTheKeysOnlyRunsThePrologueAndFocus) {
    press("1/0=");
    ASSERT_TRUE(host_.errorMark);
    // Puts back an ellipsis for the next click to cut; the error mark from 1/0 is still showing at
    // this point.
    engine_.setAffForTesting(u"5...");
    const std::string tapeBefore = tape();
    for (const std::int16_t index : {20, -1, 32767}) {
        engine_.Btn_Click(index);
    }
    EXPECT_EQ(aff(), "5");
    EXPECT_FALSE(host_.errorMark);
    // The four keys of 1/0= click and return the focus. The three outside indexes add no click,
    // only a focus return each: 4 + 3 = 7.
    EXPECT_EQ(host_.clicks, 4);
    EXPECT_EQ(host_.focusReturns, 7);
    EXPECT_EQ(tape(), tapeBefore);
}

TEST_F(Calculator, EllipsisFarAlongIsCutLikeAnyOther) {
    // The ellipsis starts at position 40000, past what a signed 16-bit position can hold.
    // Everything from it on goes, the last 5 included, and the delete key then takes one more
    // digit.
    engine_.setAffForTesting(std::u16string(40000, u'5') + u"...5");
    press("d");
    EXPECT_EQ(engine_.Aff(), std::u16string(39999, u'5'));
}

TEST_F(Calculator, WaitingKeyRunsInsideTheClickSound) {
    // The click sound comes before the key's own work, so the 2 is entered first and the 1 is
    // appended to it.
    host_.waitingKey = [this] { engine_.Btn_Click(2); };
    press("1");
    EXPECT_EQ(aff(), "21");

    // The waiting key's tape lines come first; the current key then works on
    // what it left.
    press("+3");
    // The waiting "+" evaluates 21 + 3 = 24 and leaves 3 in Mem. The "=" then prints 24 and adds
    // that 3, which gives 27.
    host_.waitingKey = [this] { press("+"); };
    press("=");
    EXPECT_EQ(tape(), "21, +, 3, +, 24, 24, =, 27");
    EXPECT_EQ(aff(), "27");

    // A waiting key can put "..." inside the display; the next key cuts it.
    press("c5..");
    // The cut happens before the click sound. At that moment the display is "5..", with nothing to
    // cut; the waiting key makes it "5..." and the current key "5....".
    host_.waitingKey = [this] { press("."); };
    press(".");
    EXPECT_EQ(aff(), "5....");
    press("3");
    EXPECT_EQ(aff(), "53");
}

TEST_F(Calculator, CommaSeparatorInEntryAndResults) {
    engine_.setSepDecimal(u',');
    press("5....");
    // The ellipsis is three full stops, so commas pile up uncut.
    EXPECT_EQ(aff(), "5,,,,");
    press("c1.5+1=");
    EXPECT_EQ(aff(), "2,5");
    // The display cap and the exponent correction find the comma too.
    press("1/3=");
    EXPECT_EQ(aff(), "0,3333333333333");
    press("1/30000=");
    EXPECT_EQ(aff(), "3,333333333E-05");
}

// Fails if a step trims blanks or takes the blank for the end of the number.
TEST_F(Calculator, BlankSeparatorIsUsedLikeAnyOther) {
    engine_.setSepDecimal(u' ');
    press("1.5+1=");
    EXPECT_EQ(aff(), "2 5");
    press("1/4=");
    EXPECT_EQ(aff(), "0 25");
}

TEST_F(Calculator, UnwritableTapeDoesNotStopTheKey) {
    tape_.close(); // every line now fails, as on a full disk
    press("5+3=");
    EXPECT_EQ(aff(), "8");
    EXPECT_FALSE(host_.errorMark);
    EXPECT_EQ(engine_.Op(), u"");
    EXPECT_EQ(host_.focusReturns, 4);
}

TEST_F(Calculator, FailureAfterEvaluationEndsTheKeyQuietly) {
    press("5+3");
    // Set after "5+3", so "=" is the first key to meet the failure. By then the result is shown
    // and printed, and the later exception must not turn it into an error.
    host_.focusFails = true;
    EXPECT_NO_THROW(press("="));
    EXPECT_EQ(aff(), "8");
    EXPECT_EQ(engine_.Op(), u"");
    EXPECT_FALSE(host_.errorMark);
    EXPECT_EQ(tape(), "5, +, 3, =, 8");
    // Without an evaluation there is nothing to catch it.
    EXPECT_THROW(press("7"), std::runtime_error);
}

} // namespace
} // namespace varnek
