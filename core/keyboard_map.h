#ifndef VARNEK_CORE_KEYBOARD_MAP_H
#define VARNEK_CORE_KEYBOARD_MAP_H

// The keyboard's share of the calculator: which typed character is which
// key, and what the three keys with rules of their own (Enter, Ctrl+S, F1)
// do. Plain functions over the codes a key event carries, so the window
// only has to translate its toolkit's events into these codes.

#include <cstdint>
#include <optional>

namespace varnek::keyboard {

// Key codes of the keys pressed that the calculator acts on.
constexpr std::int16_t KeyCodeEnter = 13; // the main Enter and the keypad's alike
constexpr std::int16_t KeyCodeS = 83;     // the letter S, whatever Shift or Caps Lock
constexpr std::int16_t KeyCodeF1 = 112;

// The shift state: a bit set of the modifier keys held.
constexpr std::int16_t ShiftMask = 1;
constexpr std::int16_t CtrlMask = 2;
constexpr std::int16_t AltMask = 4;

// The key index that a typed character stands for, or none.
std::optional<std::int16_t> keyIndexForCharacter(std::int16_t charCode);

enum class KeyDownRule {
    None,
    Equals,      // Enter, with any modifiers: key 11
    ToggleSound, // Ctrl+S, Ctrl alone
    ShowAbout,   // F1, with any modifiers
};

// What a key pressed with the given shift state does.
KeyDownRule keyDownRule(std::int16_t keyCode, std::int16_t shift);

} // namespace varnek::keyboard

#endif
