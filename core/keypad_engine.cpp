// The calculator keeps at most one operation waiting. An operator key first
// evaluates the one already pending (CalculeOp), then waits itself, with the
// display as its first operand (Att); its second operand (Mem) is the number
// typed next. So a chain is worked out strictly from left to right, as on a
// pocket calculator, without precedence:
//
//   keys      2    +    3    x         4    =
//   display   2    2    3    5         4    20
//   pending   -    2 +  2 +  5 x       5 x  -
//   tape           2 +       3 x 5          4 = 20
//
// x evaluates the waiting 2 + 3 before it waits itself; = evaluates 5 x 4
// and leaves nothing waiting. When nothing was typed since the last
// evaluation, Mem keeps its value, so 5 + 3 = + = adds the 3 again (11).
//
// The engine is re-entered: JoueSon may run a key that was already waiting
// before the current key's own steps. So no step reads a register before
// JoueSon returns, and nothing is held across it.

#include "core/keypad_engine.h"

#include "core/fixed4.h"
#include "core/number_text.h"
#include "core/tape_log.h"

#include <algorithm>

namespace varnek {

namespace {

constexpr std::size_t kDisplayWidth = 15;

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Drops trailing zeros of the fraction, then a separator left last.
std::u16string trimFraction(std::u16string mantissa, char16_t separator) {
    if (mantissa.find(separator) == std::u16string::npos)
        return mantissa;
    while (!mantissa.empty() && mantissa.back() == u'0')
        mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == separator)
        mantissa.pop_back();
    return mantissa;
}

bool hasFractionDigit(const std::u16string& mantissa, char16_t separator) {
    const auto s = mantissa.find(separator);
    return s != std::u16string::npos && s + 1 < mantissa.size() && isDigit(mantissa[s + 1]);
}

// A quotient in exponent form below 1 loses as many mantissa characters as
// its exponent's value, and is written again. Where that would leave no
// digit after the separator ("5E-05", "1.5625E-05"), the text is kept, its
// mantissa only shortened to fit the display.
std::optional<std::u16string> correctExponent(const std::u16string& text, char16_t separator) {
    const auto e = text.find(u'E');
    if (e == std::u16string::npos || e + 1 >= text.size() || text[e + 1] != u'-')
        return text;
    const std::u16string mantissa = text.substr(0, e);
    const std::u16string digits = text.substr(e + 2);
    const auto exponent = textToInt16(digits);
    if (!exponent)
        return std::nullopt;

    const long kept = static_cast<long>(mantissa.size()) - *exponent;
    if (kept >= 1 && hasFractionDigit(mantissa.substr(0, kept), separator)) {
        const auto cut = textToDouble(mantissa.substr(0, kept), separator);
        if (!cut)
            return std::nullopt;
        return doubleToText(*cut / powerOfTen(*exponent), separator);
    }

    if (text.size() <= kDisplayWidth)
        return text;
    const std::size_t tail = 2 + digits.size(); // "E-" and the digits
    if (tail >= kDisplayWidth)
        return std::nullopt;
    const auto shortened = trimFraction(mantissa.substr(0, kDisplayWidth - tail), separator);
    if (!textToDouble(shortened, separator))
        return std::nullopt;
    return shortened + u"E-" + digits;
}

std::size_t lengthWithoutBlanks(const std::u16string& text) {
    const auto first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos)
        return 0;
    return text.find_last_not_of(u' ') - first + 1;
}

// The display holds 15 characters. A longer result loses fraction digits;
// it never loses integer digits or exponent digits, which would change its
// value.
std::u16string capDisplay(const std::u16string& text, char16_t separator) {
    const std::size_t length = lengthWithoutBlanks(text);
    if (length <= kDisplayWidth)
        return text;

    const auto e = text.find(u'E');
    if (e != std::u16string::npos) {
        const std::u16string tail = text.substr(e);
        if (tail.size() >= kDisplayWidth)
            return text;
        const auto room = std::min(e, kDisplayWidth - tail.size());
        return trimFraction(text.substr(0, room), separator) + tail;
    }

    const auto s = text.find(separator);
    if (s == std::u16string::npos)
        return text;
    if (s > kDisplayWidth) // the integer part alone fills the display
        return text.substr(0, s);
    if (s + 1 < length)
        return text.substr(0, kDisplayWidth);
    return text;
}

} // namespace

KeypadEngine::KeypadEngine(KeypadHost& host, TapeLog& tape) : host_(host), tape_(tape) {}

void KeypadEngine::Btn_Click(const std::int16_t& index) {
    const std::int16_t key = index;
    cutEllipsis();
    host_.setErrorMarkVisible(false);

    // Once CalculeOp has run, a failure in the rest of the key (its last
    // steps, the focus return) ends the key quietly: the result is shown and
    // printed already, and there is no evaluation left to go back to.
    bool errorPathArmed = false;
    try {
        if (key >= 0 && key <= 9)
            digitKey(key);
        else if (key == 10)
            separatorKey();
        else if (key >= 11 && key <= 15)
            operatorKey(key, errorPathArmed);
        else if (key == 16)
            percentKey();
        else if (key == 17)
            deleteKey();
        else if (key == 18)
            signKey();
        else if (key == 19)
            clearKey();
        host_.focusEnter();
    } catch (...) {
        if (!errorPathArmed)
            throw;
    }
}

void KeypadEngine::cutEllipsis() {
    const auto p = aff_.find(u"...");
    if (p != std::u16string::npos)
        setAff(aff_.substr(0, p));
}

void KeypadEngine::digitKey(int digit) {
    host_.JoueSon();
    std::u16string text = aff_;
    if (text == u"0")
        text.clear();
    if (text == u"-0")
        text = u"-";
    if (nouvelleSaisie_)
        text.clear();
    text += static_cast<char16_t>(u'0' + digit);
    setAff(text);
    nouvelleSaisie_ = false;
    saisieEnCours_ = true;
}

void KeypadEngine::separatorKey() {
    host_.JoueSon();
    setAff((nouvelleSaisie_ ? u"0" : aff_) + SepDecimal);
    nouvelleSaisie_ = false;
    saisieEnCours_ = true;
}

void KeypadEngine::operatorKey(std::int16_t index, bool& errorPathArmed) {
    // Tape symbol and pending operator, from key 11 (=) to 15 (+).
    static const char16_t* const kSymbols[] = {u"=", u"/", u"x", u"-", u"+"};
    static const char16_t* const kOperators[] = {u"", u"/", u"X", u"-", u"+"};
    const auto i = static_cast<std::size_t>(index - 11);

    host_.JoueSon();
    print(aff_);
    print(kSymbols[i]);
    if (!op_.empty())
        CalculeOp(errorPathArmed);
    att_ = index == 11 ? u"0" : aff_;
    op_ = kOperators[i];
    nouvelleSaisie_ = true;
}

void KeypadEngine::percentKey() {
    host_.JoueSon();
    print(aff_);
    print(u"%");
    if (const auto result = percentOfAff()) {
        setAff(*result);
    } else {
        host_.setErrorMarkVisible(true);
        setAff(u"0");
    }
    nouvelleSaisie_ = true;
}

void KeypadEngine::deleteKey() {
    host_.JoueSon();
    if (aff_.size() <= 1 || (aff_.size() == 2 && aff_[0] == u'-'))
        setAff(u"0");
    else
        setAff(aff_.substr(0, aff_.size() - 1));
}

void KeypadEngine::signKey() {
    host_.JoueSon();
    if (!aff_.empty() && aff_[0] == u'-')
        setAff(aff_.substr(1));
    else
        setAff(u"-" + aff_);
}

void KeypadEngine::clearKey() {
    host_.JoueSon();
    setAff(u"0");
    print(aff_);
    op_.clear();
    att_ = int16ToText(0);
}

void KeypadEngine::CalculeOp(bool& errorPathArmed) {
    errorPathArmed = true;
    if (saisieEnCours_)
        mem_ = aff_;

    auto result = evaluate();
    if (result)
        result = correctExponent(*result, SepDecimal);
    if (result) {
        setAff(capDisplay(*result, SepDecimal));
    } else { // Erreur
        host_.setErrorMarkVisible(true);
        setAff(u"0");
    }

    // FinCalcul. A result line that can't be written is lost; the key goes on.
    print(aff_);
    saisieEnCours_ = false;
}

std::optional<std::u16string> KeypadEngine::evaluate() const {
    const auto a = textToFixed4(att_, SepDecimal);
    const auto b = textToFixed4(mem_, SepDecimal);
    if (!a || !b)
        return std::nullopt;
    if (op_ == u"/") {
        if (b->count == 0)
            return std::nullopt;
        return doubleToText(fixed4ToDouble(*a) / fixed4ToDouble(*b), SepDecimal);
    }
    std::optional<Fixed4> result;
    if (op_ == u"+")
        result = add(*a, *b);
    else if (op_ == u"-")
        result = subtract(*a, *b);
    else if (op_ == u"X")
        result = multiply(*a, *b);
    if (!result)
        return std::nullopt;
    return fixed4ToText(*result, SepDecimal);
}

std::optional<std::u16string> KeypadEngine::percentOfAff() const {
    const auto a = textToFixed4(att_, SepDecimal);
    const auto b = textToFixed4(aff_, SepDecimal);
    if (!a || !b)
        return std::nullopt;
    const auto product = multiply(*a, *b);
    if (!product)
        return std::nullopt;
    return doubleToText(fixed4ToDouble(*product) / 100.0, SepDecimal);
}

void KeypadEngine::setAff(std::u16string text) {
    aff_ = std::move(text);
    host_.displayChanged(aff_);
}

void KeypadEngine::print(const std::u16string& line) {
    tape_.print(line);
}

} // namespace varnek
