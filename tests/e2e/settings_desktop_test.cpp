// Varnek.ini and the regional separator with the built program on a real
// display: the window opens where the file says, and every way of ending it
// leaves the file, as another INI reader sees it, with the last position.

#include "tests/e2e/desktop.h"

#include <gtest/gtest.h>

#include <csignal>

namespace varnek::e2e {
namespace {

using Lines = std::vector<std::string>;

class SettingsOnDesktop : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(desktop.ok()) << desktop.error(); }

    std::string start(const std::vector<std::string>& environment = {}) {
        program = desktop.startProgram(environment);
        const std::string window = desktop.waitForWindow();
        EXPECT_FALSE(window.empty()) << "no Varnek window";
        return window;
    }

    // The window's frame, top-left, in pixels.
    std::pair<int, int> framePosition(const std::string& window) const {
        const WindowGeometry at = desktop.windowGeometry(window);
        return {at.x - at.frameLeft, at.y - at.frameTop};
    }

    // Closes the window as the user does, with Alt+F4 to the window manager.
    void closeWithAltF4(const std::string& window) {
        ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", window}));
        ASSERT_TRUE(desktop.xdotool({"key", "alt+F4"}));
        EXPECT_EQ(desktop.waitForProgramExit(), 0);
    }

    void endWithSignal(int signal) {
        ASSERT_TRUE(desktop.programRunning());
        ASSERT_EQ(::kill(program, signal), 0);
        EXPECT_EQ(desktop.waitForProgramExit(), 0);
    }

    Desktop desktop;
    pid_t program = -1;
};

TEST_F(SettingsOnDesktop, OpensAtTheStoredPlaceAndAltF4SavesIt) {
    desktop.writeProgramFile("Varnek.ini", "; placed by hand\r\n[Calculatrice]\r\nSon=NON\r\n"
                                           "[Position]\r\ntop=1500\r\nleft=3000\r\n");
    const std::string window = start();
    EXPECT_EQ(framePosition(window), std::make_pair(200, 100));
    closeWithAltF4(window);
    EXPECT_EQ(desktop.settingsByConfigparser(), "Non 1500 3000\n");
    EXPECT_EQ(desktop.readProgramFile("Varnek.ini"),
              "; placed by hand\r\n[Calculatrice]\r\nSon=Non\r\n[Position]\r\ntop=1500\r\n"
              "left=3000\r\n");
}

// No file on a 1024 x 768 screen: the centring gives 760 twips down and
// 5452.5 across, on the pixel grid 51 and 364 pixels.
TEST_F(SettingsOnDesktop, FirstStartIsCentredAndSigtermSavesThePosition) {
    const std::string window = start();
    EXPECT_EQ(framePosition(window), std::make_pair(364, 51));
    endWithSignal(SIGTERM);
    EXPECT_EQ(desktop.settingsByConfigparser(), "Oui 765 5460\n");
}

// A French user's separator is the comma: the decimal key and the display
// and tape use it. Each run appends to the same tape.
TEST_F(SettingsOnDesktop, FrenchUserGetsTheCommaAndTwoRunsShareTheTape) {
    const std::vector<std::string> french = {"LC_ALL=fr_FR.UTF-8"};
    std::string window = start(french);
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", window}));
    ASSERT_TRUE(desktop.xdotool({"type", "--delay", "20", "1.5="}));
    EXPECT_EQ(desktop.waitForTapeLines(2), Lines({"1,5", "="}));
    endWithSignal(SIGINT);

    window = start(french);
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", window}));
    ASSERT_TRUE(desktop.xdotool({"type", "--delay", "20", "2,25="}));
    EXPECT_EQ(desktop.waitForTapeLines(4), Lines({"1,5", "=", "2,25", "="}));
    closeWithAltF4(window);
}

// A folder whose name is no valid UTF-8 (a Latin-1 "café") still holds the
// tape and the settings; nothing lands anywhere else.
TEST(ProgramFolderOnDesktop, ANameThatIsNoUtf8StillHoldsTheFiles) {
    Desktop desktop({.programFolderName = "caf\xE9"});
    ASSERT_TRUE(desktop.ok()) << desktop.error();
    desktop.startProgram({"LC_ALL=C.UTF-8"});
    const std::string window = desktop.waitForWindow();
    ASSERT_FALSE(window.empty()) << "no Varnek window";
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", window}));
    ASSERT_TRUE(desktop.xdotool({"type", "--delay", "20", "2+3="}));
    EXPECT_EQ(desktop.waitForTapeLines(5), Lines({"2", "+", "3", "=", "5"}));
    ASSERT_TRUE(desktop.xdotool({"key", "alt+F4"}));
    EXPECT_EQ(desktop.waitForProgramExit(), 0);
    EXPECT_EQ(desktop.settingsByConfigparser(), "Oui 765 5460\n");
}

} // namespace
} // namespace varnek::e2e
