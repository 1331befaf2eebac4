// Every way a desktop session ends saves the settings: the signals that the
// end of a session sends, and the display going away under the program.
// Each run first changes what Varnek.ini holds: the sound goes off (Ctrl+S)
// and the window moves.

#include "tests/e2e/desktop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace varnek::e2e {
namespace {

using namespace std::chrono_literals;

class SessionEnd : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ok()) << desktop.error();
        program = desktop.startProgram();
        const std::string window = desktop.waitForWindow();
        ASSERT_FALSE(window.empty()) << "no Varnek window";
        ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", window}));
        ASSERT_TRUE(desktop.xdotool({"key", "ctrl+s"}));
        ASSERT_TRUE(desktop.xdotool({"windowmove", "--sync", window, "200", "120"}));
        std::this_thread::sleep_for(1500ms); // position tracking ticks once a second
        const WindowGeometry at = desktop.windowGeometry(window);
        lastSettings = "Non " + std::to_string((at.y - at.frameTop) * 15) + " " +
                       std::to_string((at.x - at.frameLeft) * 15) + "\n";
        ASSERT_NE(lastSettings, "Non 765 5460\n") << "the window did not move";
    }

    void signal(int number) const { ASSERT_EQ(::kill(program, number), 0); }

    Desktop desktop;
    pid_t program = -1;
    std::string lastSettings; // "Son top left" as the program should save them
};

TEST_F(SessionEnd, SighupSavesTheSettings) {
    signal(SIGHUP);
    EXPECT_EQ(desktop.waitForProgramExit(), 0);
    EXPECT_EQ(desktop.settingsByConfigparser(), lastSettings);
}

TEST_F(SessionEnd, SighupRightAfterSigtermSavesTheSettings) {
    signal(SIGTERM);
    signal(SIGHUP);
    EXPECT_EQ(desktop.waitForProgramExit(), 0);
    EXPECT_EQ(desktop.settingsByConfigparser(), lastSettings);
}

// Qt ends the program with exit code 1 when its display is gone.
TEST_F(SessionEnd, TheXServerGoingAwaySavesTheSettings) {
    desktop.killXServer();
    EXPECT_EQ(desktop.waitForProgramExit(), 1);
    EXPECT_EQ(desktop.settingsByConfigparser(), lastSettings);
}

} // namespace
} // namespace varnek::e2e
