// The keyboard: which typed character is which key, the Enter, Ctrl+S and
// F1 keys, and that the focused control still sees every key.

#include "tests/desktop/window_fixture.h"

#include "core/keyboard_map.h"
#include "desktop/key_box.h"

#include <QApplication>
#include <QPushButton>

#include <map>

namespace varnek::test {
namespace {

using keyboard::KeyDownRule;

TEST(KeyboardMap, EveryCharacterCodeMapsAsTheTableSays) {
    const std::map<int, int> table{{'0', 0},   {'1', 1},  {'2', 2},  {'3', 3},  {'4', 4},
                                   {'5', 5},   {'6', 6},  {'7', 7},  {'8', 8},  {'9', 9},
                                   {',', 10},  {'.', 10}, {'=', 11}, {'/', 12}, {'X', 13},
                                   {'*', 13},  {'x', 13}, {'-', 14}, {'+', 15}, {'%', 16},
                                   {'\b', 17}, {'<', 18}, {'>', 18}, {'C', 19}, {'c', 19}};
    for (int code = -32768; code <= 32767; ++code) {
        const auto index = keyboard::keyIndexForCharacter(static_cast<std::int16_t>(code));
        const auto row = table.find(code);
        if (row == table.end())
            EXPECT_FALSE(index.has_value()) << "code " << code;
        else
            EXPECT_EQ(index, row->second) << "code " << code;
    }
}

TEST(KeyboardMap, KeyDownRules) {
    const struct {
        std::int16_t keyCode;
        std::int16_t shift;
        KeyDownRule rule;
    } cases[] = {
        {13, 0, KeyDownRule::Equals},      {13, 1, KeyDownRule::Equals},
        {13, 2, KeyDownRule::Equals},      {13, 7, KeyDownRule::Equals},
        {83, 2, KeyDownRule::ToggleSound}, {83, 0, KeyDownRule::None},
        {83, 1, KeyDownRule::None},        {83, 3, KeyDownRule::None},
        {83, 4, KeyDownRule::None},        {83, 6, KeyDownRule::None},
        {112, 0, KeyDownRule::ShowAbout},  {112, 1, KeyDownRule::ShowAbout},
        {112, 2, KeyDownRule::ShowAbout},  {67, 2, KeyDownRule::None},
        {0, 0, KeyDownRule::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyboard::keyDownRule(c.keyCode, c.shift), c.rule)
            << "key " << c.keyCode << " shift " << c.shift;
}

using KeyboardTest = WindowTest;

// Sound off, so that these tests need no audio.
class SilentKeyboardTest : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        window->SonActif = 0;
    }
};

TEST_F(SilentKeyboardTest, TypedKeysComputeAsClickedOnes) {
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"12+3=", "15"}, {"6X7=", "42"}, {"6x7=", "42"},  {"6*7=", "42"}, {"9-4=", "5"},
        {"8/2=", "4"},   {"1.5", "1.5"}, {"1,5", "1.5"},  {"5<", "-5"},   {"5>", "-5"},
        {"57C", "0"},    {"57c", "0"},   {"50+10%", "5"},
    };
    for (const auto& c : cases) {
        openWindow();
        window->SonActif = 0;
        typeText(QString::fromLatin1(c.typed));
        EXPECT_EQ(display(), QString::fromLatin1(c.shown)) << "typed " << c.typed;
    }
}

TEST_F(SilentKeyboardTest, BackspaceDeletesTheLastCharacter) {
    typeText(QStringLiteral("123"));
    typeKey(Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(display(), QStringLiteral("12"));
}

TEST_F(SilentKeyboardTest, KeysOutsideTheMapDoNothing) {
    typeText(QStringLiteral("5"));
    typeText(QStringLiteral("EsSq"));
    typeKey(Qt::Key_Escape, QStringLiteral("\x1b"));
    typeKey(Qt::Key_Delete, QStringLiteral("\x7f"));
    typeKey(Qt::Key_Left, QString());
    typeKey(Qt::Key_F5, QString());
    // Ctrl+C types the control character 3, not "c": it does not clear.
    typeKey(Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier);
    EXPECT_EQ(display(), QStringLiteral("5"));
    EXPECT_TRUE(tapeLines().isEmpty());
}

TEST_F(SilentKeyboardTest, EnterIsOneEqualsWithAnyModifier) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Enter, Qt::KeypadModifier},
        {Qt::Key_Return, Qt::ShiftModifier},
        {Qt::Key_Return, Qt::ControlModifier},
    };
    for (const auto& c : cases) {
        openWindow();
        window->SonActif = 0;
        const qsizetype before = tapeLines().size();
        typeText(QStringLiteral("2+3"));
        typeKey(c.key, QStringLiteral("\r"), c.modifiers);
        EXPECT_EQ(display(), QStringLiteral("5"));
        // One Enter press, one "=" on the tape.
        EXPECT_EQ(tapeLines().mid(before), QStringList({"2", "+", "3", "=", "5"}));
    }
}

TEST_F(SilentKeyboardTest, SpaceClicksTheFocusedEnterButton) {
    typeText(QStringLiteral("2+3"));
    typeKey(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(display(), QStringLiteral("5"));
    EXPECT_EQ(tapeLines(), QStringList({"2", "+", "3", "=", "5"}));
}

TEST_F(KeyboardTest, CtrlSAloneTogglesTheSound) {
    EXPECT_EQ(window->SonActif, -1);
    typeKey(Qt::Key_S, QStringLiteral("\x13"), Qt::ControlModifier);
    EXPECT_EQ(window->SonActif, 0);
    typeKey(Qt::Key_S, QStringLiteral("\x13"), Qt::ControlModifier);
    EXPECT_EQ(window->SonActif, -1);

    const struct {
        Qt::KeyboardModifiers modifiers;
        const char* text;
    } others[] = {
        {Qt::ControlModifier | Qt::ShiftModifier, "\x13"},
        {Qt::ControlModifier | Qt::AltModifier, "\x13"},
        {Qt::AltModifier, "s"},
        {Qt::ShiftModifier, "S"},
        {Qt::NoModifier, "s"},
    };
    for (const auto& other : others) {
        typeKey(Qt::Key_S, QString::fromLatin1(other.text), other.modifiers);
        EXPECT_EQ(window->SonActif, -1);
    }
    EXPECT_EQ(display(), QStringLiteral("0"));
}

TEST_F(SilentKeyboardTest, HeldKeyRepeatsOncePerRepeat) {
    typeKey(Qt::Key_7, QStringLiteral("7"));
    for (int repeat = 0; repeat < 40; ++repeat)
        typeKey(Qt::Key_7, QStringLiteral("7"), {}, true);
    EXPECT_EQ(display(), QString(41, QLatin1Char('7')));
}

// Counts the key presses that reach the object it watches.
class KeyPressCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            ++count;
        return false;
    }
};

TEST_F(SilentKeyboardTest, FocusedControlStillSeesEveryKey) {
    KeyPressCounter counter;
    window->Enter->installEventFilter(&counter);
    typeText(QStringLiteral("12+3"));
    typeKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(counter.count, 5);
    EXPECT_EQ(display(), QStringLiteral("15"));
}

TEST_F(SilentKeyboardTest, KeysTypedWhileAKeyBoxHasTheFocus) {
    // Tab to the first key box; its parents see the key travel on, yet it
    // counts once, and the focus goes back to Enter.
    typeKey(Qt::Key_Tab, QStringLiteral("\t"));
    typeKey(Qt::Key_Tab, QStringLiteral("\t"));
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(window->Btn[19]));
    typeText(QStringLiteral("4"));
    EXPECT_EQ(display(), QStringLiteral("4"));
    EXPECT_EQ(QApplication::focusWidget(), window->Enter);
}

} // namespace
} // namespace varnek::test
