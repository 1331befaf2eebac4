// The calculator run as a user runs it: keys typed and key boxes clicked on
// a real display, the tape read back, the screen looked at. The click is
// heard in sound_desktop_test.cpp.

#include "tests/e2e/desktop.h"

#include "core/face_layout.h"

#include <gtest/gtest.h>

#include <thread>

namespace varnek::e2e {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// A started program with its window active under the pointer's reach.
class CalculatorOnDesktop : public testing::Test {
protected:
    explicit CalculatorOnDesktop(DesktopOptions options = {}) : desktop(options) {}

    void SetUp() override {
        ASSERT_TRUE(desktop.ok()) << desktop.error();
        desktop.startProgram();
        window = desktop.waitForWindow();
        ASSERT_FALSE(window.empty()) << "no Varnek window";
        ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", window}));
    }

    void type(const std::string& text) {
        ASSERT_TRUE(desktop.xdotool({"type", "--delay", "20", text}));
    }
    void key(const std::string& keys) { ASSERT_TRUE(desktop.xdotool({"key", keys})); }

    void clickKey(int keyIndex) {
        const face::TwipRect box = face::keyBox(keyIndex);
        const int x = face::twipsToPixels(box.left) + 21;
        const int y = face::twipsToPixels(box.top) + 11;
        ASSERT_TRUE(desktop.xdotool(
            {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"}));
    }

    // Counts the pixels of a colour in a rectangle of the client area.
    int countPixels(const QImage& screen, const face::TwipRect& twips, QColor colour) {
        const WindowGeometry at = desktop.windowGeometry(window);
        const QRect area(at.x + face::twipsToPixels(twips.left),
                         at.y + face::twipsToPixels(twips.top), face::twipsToPixels(twips.width),
                         face::twipsToPixels(twips.height));
        int count = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (screen.pixelColor(x, y) == colour)
                    ++count;
        return count;
    }

    Desktop desktop;
    std::string window;
};

TEST_F(CalculatorOnDesktop, WindowKeepsItsOuterSizeUnderTheWindowManager) {
    const WindowGeometry at = desktop.windowGeometry(window);
    EXPECT_GT(at.frameTop, 0) << "openbox gave the window a frame";
    EXPECT_EQ(at.width + at.frameLeft + at.frameRight, 297);
    EXPECT_EQ(at.height + at.frameTop + at.frameBottom, 600);
}

TEST_F(CalculatorOnDesktop, TypedAndClickedSumShowsOnTheTapeAndTheDisplay) {
    type("2+3");
    clickKey(13);
    type("4");
    clickKey(11);
    EXPECT_EQ(desktop.waitForTapeLines(8), Lines({"2", "+", "3", "x", "5", "4", "=", "20"}));

    const QImage screen = desktop.screenshot();
    EXPECT_GT(countPixels(screen, face::Aff, QColor(87, 23, 39)), 3000) << "display colour";
    EXPECT_GT(countPixels(screen, face::Aff, QColor(255, 0, 0)), 40) << "red digits";
    EXPECT_EQ(countPixels(screen, face::Label1, QColor(255, 0, 0)), 0) << "no error mark";
}

TEST_F(CalculatorOnDesktop, DivisionByZeroShowsTheErrorMark) {
    type("5/0=");
    EXPECT_EQ(desktop.waitForTapeLines(5), Lines({"5", "/", "0", "=", "0"}));
    std::this_thread::sleep_for(100ms);
    EXPECT_GT(countPixels(desktop.screenshot(), face::Label1, QColor(255, 0, 0)), 5);
}

TEST_F(CalculatorOnDesktop, KeyboardKeysAsTheKeyboardSendsThem) {
    // Backspace deletes, Ctrl+C does not clear, the keypad's keys and Enter
    // act through what they type; one Enter press is one "=".
    type("1234");
    key("BackSpace");
    key("ctrl+c");
    key("KP_Add");
    type("5");
    key("KP_Enter");
    type("7");
    key("Return");
    EXPECT_EQ(desktop.waitForTapeLines(7), Lines({"123", "+", "5", "=", "128", "7", "="}));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(desktop.tapeLines().size(), 7u);
}

} // namespace
} // namespace varnek::e2e
