// Feeds the keypad random key sequences, and random texts through the
// number readers and, planted in the display, through the evaluation.
// Aborts when the display ends up empty or beginning with "...", or when a
// number written by the program doesn't read back.
//
// Input: the first byte picks the separator and the mode; in key mode every
// further byte is a key (bytes from 0xC0 on make the next click sound run a
// waiting key first); in text mode the bytes up to the first 0 are the text
// (1 stands for the separator) and the rest are keys, 0xBF planting the text
// in the display again.

#include "core/keypad_engine.h"
#include "core/number_text.h"
#include "core/tape_log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace varnek;

class Host : public KeypadHost {
public:
    KeypadEngine* engine = nullptr;
    int waitingKey = -1;

    void displayChanged(const std::u16string&) override {}
    void setErrorMarkVisible(bool) override {}
    void JoueSon() override {
        if (waitingKey < 0)
            return;
        const auto key = static_cast<std::int16_t>(waitingKey);
        waitingKey = -1;
        engine->Btn_Click(key);
        checkDisplay();
    }
    void focusEnter() override {}

    void checkDisplay() const {
        const std::u16string& aff = engine->Aff();
        if (aff.empty() || aff.compare(0, 3, u"...") == 0)
            std::abort();
    }
};

// -1 and 20 stand for indices outside the keys.
std::int16_t keyIndex(std::uint8_t byte) {
    return static_cast<std::int16_t>(byte % 22 - 1);
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// A display the keys themselves could leave begins with a digit or with "-"
// and a digit; only such texts are planted, since delete and change sign
// rely on it.
bool canBeDisplayed(const std::u16string& text) {
    return (!text.empty() && isDigit(text[0])) ||
           (text.size() > 1 && text[0] == u'-' && isDigit(text[1]));
}

void checkReaders(const std::u16string& text, char16_t separator) {
    if (const auto value = textToFixed4(text, separator)) {
        if (textToFixed4(fixed4ToText(*value, separator), separator) != value)
            std::abort();
        // Fifteen digits may round the largest values past the range.
        const auto written = doubleToText(fixed4ToDouble(*value), separator);
        const bool inner =
            value->count > -9'000'000'000'000'000'000 && value->count < 9'000'000'000'000'000'000;
        if (!written || (inner && !textToFixed4(*written, separator)))
            std::abort();
    }
    if (const auto value = textToDouble(text, separator)) {
        if (!doubleToText(*value, separator))
            std::abort();
    }
    if (const auto value = textToInt16(text)) {
        if (textToInt16(int16ToText(*value)) != value)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const char16_t kSeparators[] = {u'.', u',', u' ', u'\u066B'};
    const char16_t separator = kSeparators[data[0] & 3];
    const bool textMode = (data[0] & 4) != 0;

    Host host;
    TapeLog tape; // never opened: every print fails, as on a full disk
    KeypadEngine engine(host, tape);
    host.engine = &engine;
    engine.setSepDecimal(separator);

    std::size_t i = 1;
    std::u16string text;
    if (textMode) {
        for (; i < size && data[i] != 0; ++i)
            text += data[i] == 1 ? separator : static_cast<char16_t>(data[i]);
        ++i;
        checkReaders(text, separator);
        if (canBeDisplayed(text))
            engine.setAffForTesting(text);
    }

    for (; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if (textMode && byte == 0xBF) {
            if (canBeDisplayed(text))
                engine.setAffForTesting(text);
        } else if (byte >= 0xC0) {
            host.waitingKey = keyIndex(byte);
        } else {
            engine.Btn_Click(keyIndex(byte));
        }
        host.checkDisplay();
    }
    return 0;
}
