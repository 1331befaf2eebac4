#include "core/keyboard_map.h"

namespace varnek::keyboard {

std::optional<std::int16_t> keyIndexForCharacter(std::int16_t charCode) {
    if (charCode >= '0' && charCode <= '9')
        return static_cast<std::int16_t>(charCode - '0');
    switch (charCode) {
    case ',':
    case '.':
        return 10;
    case '=':
        return 11;
    case '/':
        return 12;
    case 'X':
    case '*':
    case 'x':
        return 13;
    case '-':
        return 14;
    case '+':
        return 15;
    case '%':
        return 16;
    case '\b':
        return 17;
    case '<':
    case '>':
        return 18;
    case 'C':
    case 'c':
        return 19;
    default:
        return std::nullopt;
    }
}

KeyDownRule keyDownRule(std::int16_t keyCode, std::int16_t shift) {
    if (keyCode == KeyCodeEnter)
        return KeyDownRule::Equals;
    if (keyCode == KeyCodeS && shift == CtrlMask)
        return KeyDownRule::ToggleSound;
    if (keyCode == KeyCodeF1)
        return KeyDownRule::ShowAbout;
    return KeyDownRule::None;
}

} // namespace varnek::keyboard
