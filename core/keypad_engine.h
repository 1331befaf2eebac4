#ifndef VARNEK_CORE_KEYPAD_ENGINE_H
#define VARNEK_CORE_KEYPAD_ENGINE_H

#include <cstdint>
#include <optional>
#include <string>

namespace varnek {

class TapeLog;

// What the keypad engine needs of the window that shows it.
class KeypadHost {
public:
    virtual ~KeypadHost() = default;
    // Aff was replaced: show the new text at once.
    virtual void displayChanged(const std::u16string& aff) = 0;
    // The error mark "E" at the left end of the display (Label1).
    virtual void setErrorMarkVisible(bool visible) = 0;
    // The click sound; while the sound is on it may let waiting events run.
    virtual void JoueSon() = 0;
    // Give the keyboard focus back to the Enter button.
    virtual void focusEnter() = 0;
};

// The calculator's keypad: key indices in, display text and tape lines out.
// (How the pending operator works is told at the top of keypad_engine.cpp.)
class KeypadEngine {
public:
    KeypadEngine(KeypadHost& host, TapeLog& tape);

    // The regional decimal separator, one character.
    void setSepDecimal(char16_t separator) { SepDecimal = separator; }
    char16_t sepDecimal() const { return SepDecimal; }

    // One key: 0-9 digits, 10 separator, 11 =, 12 /, 13 x, 14 -, 15 +,
    // 16 %, 17 delete last character, 18 change sign, 19 clear.
    void Btn_Click(const std::int16_t& index);

    const std::u16string& Aff() const { return aff_; }
    const std::u16string& Att() const { return att_; }
    const std::u16string& Mem() const { return mem_; }
    const std::u16string& Op() const { return op_; }
    bool NouvelleSaisie() const { return nouvelleSaisie_; }
    bool SaisieEnCours() const { return saisieEnCours_; }

    // Puts any non-empty text in the display, for tests and the fuzzer that
    // need texts the keys can't type. The program never calls it.
    void setAffForTesting(const std::u16string& text) { setAff(text); }

private:
    void cutEllipsis();
    void digitKey(int digit);
    void separatorKey();
    void operatorKey(std::int16_t index, bool& errorPathArmed);
    void percentKey();
    void deleteKey();
    void signKey();
    void clearKey();

    void CalculeOp(bool& errorPathArmed);
    std::optional<std::u16string> evaluate() const;
    std::optional<std::u16string> percentOfAff() const;

    void setAff(std::u16string text);
    void print(const std::u16string& line);

    KeypadHost& host_;
    TapeLog& tape_;
    char16_t SepDecimal = u'.';
    std::u16string aff_ = u"0";
    std::u16string att_ = u"0";
    std::u16string mem_ = u"0";
    std::u16string op_;
    bool nouvelleSaisie_ = false;
    bool saisieEnCours_ = false;
};

} // namespace varnek

#endif
