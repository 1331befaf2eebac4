#include "calculator/keypad_engine.h"

#include "calculator/tape_log.h"

namespace varnek {

KeypadEngine::KeypadEngine(KeypadHost& host, TapeLog& tape) : host_(host), tape_(tape) {}

void KeypadEngine::Btn_Click(const std::int16_t& index) {
    (void)index;
    host_.focusEnter();
}

} // namespace varnek
