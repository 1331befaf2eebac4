// The calculator in the system tray of a real desktop (openbox with trayer as
// tray host): the icon's clicks hide and bring back the window, the tray menu
// quits and opens the About box, F1 opens it too, and the position the
// window was moved to is what the settings file keeps.

#include "tests/e2e/desktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <thread>

namespace varnek::e2e {
namespace {

using namespace std::chrono_literals;

const std::string AboutTitle = "A propos de Varnek";

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

class OnDesktop : public testing::Test {
protected:
    explicit OnDesktop(DesktopOptions options) : desktop(options) {}

    void SetUp() override {
        ASSERT_TRUE(desktop.ok()) << desktop.error();
        desktop.startProgram();
        window = desktop.waitForWindow();
        ASSERT_FALSE(window.empty()) << "no Varnek window";
    }

    bool shown(const std::string& title) const {
        return desktop.run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"})
                   .exitCode == 0;
    }

    // The shown windows of the program: the tray icon, the main window, the
    // About box and the tray menu, by window id.
    std::set<std::string> programWindows() const {
        std::istringstream ids(
            desktop.run({"xdotool", "search", "--onlyvisible", "--class", "varnek"}).output);
        std::set<std::string> found;
        for (std::string id; std::getline(ids, id);)
            found.insert(id);
        return found;
    }

    // The frame's top-left corner, in pixels.
    std::pair<int, int> framePosition(const std::string& id) const {
        const WindowGeometry at = desktop.windowGeometry(id);
        return {at.x - at.frameLeft, at.y - at.frameTop};
    }

    // "top left" as Varnek.ini holds them.
    std::string storedPosition() const {
        const std::string settings = desktop.settingsByConfigparser();
        const auto afterSon = settings.find(' ');
        return afterSon == std::string::npos ? std::string() : settings.substr(afterSon + 1);
    }

    Desktop desktop;
    std::string window;
};

class TrayOnDesktop : public OnDesktop {
protected:
    TrayOnDesktop() : OnDesktop({.trayHost = true}) {}

    void SetUp() override {
        OnDesktop::SetUp();
        ASSERT_TRUE(eventually([this] { return findIcon(); })) << "no tray icon";
    }

    // The icon is the program's small window inside trayer's panel.
    bool findIcon() {
        for (const std::string& id : programWindows()) {
            const WindowGeometry at = desktop.windowGeometry(id);
            if (at.width > 0 && at.width <= 32 && at.height <= 32) {
                iconX = at.x + at.width / 2;
                iconY = at.y + at.height / 2;
                return true;
            }
        }
        return false;
    }

    // Clicks the icon; a click soon after the last one would make a double
    // click of them, so it waits out the double-click interval first.
    void clickIcon(const std::string& button, int repeat = 1) {
        std::this_thread::sleep_until(lastClick + 600ms);
        lastClick = std::chrono::steady_clock::now();
        ASSERT_TRUE(
            desktop.xdotool({"mousemove", std::to_string(iconX), std::to_string(iconY), "click",
                             "--repeat", std::to_string(repeat), "--delay", "60", button}));
    }

    // Right-clicks the icon and, once the menu shows, picks the item `downs`
    // steps down ("Calculatrice...", "Quitter", "A propos...").
    void chooseFromTrayMenu(int downs) {
        const std::set<std::string> before = programWindows();
        clickIcon("3");
        ASSERT_TRUE(eventually([&] { return programWindows().size() > before.size(); }))
            << "no tray menu";
        for (int step = 0; step < downs; ++step)
            ASSERT_TRUE(desktop.xdotool({"key", "Down"}));
        ASSERT_TRUE(desktop.xdotool({"key", "Return"}));
    }

    int iconX = 0;
    int iconY = 0;
    std::chrono::steady_clock::time_point lastClick;
};

TEST_F(TrayOnDesktop, IconClicksHideAndBringBackTheWindow) {
    clickIcon("1");
    ASSERT_TRUE(eventually([this] { return !shown("Varnek"); })) << "still on the screen";
    clickIcon("1");
    ASSERT_TRUE(eventually([this] { return shown("Varnek"); })) << "not back";
    // A double click toggles once: its second press is no click of its own.
    clickIcon("1", 2);
    EXPECT_TRUE(eventually([this] { return !shown("Varnek"); }));
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(shown("Varnek")) << "the double click toggled twice";
    clickIcon("1");
    EXPECT_TRUE(eventually([this] { return shown("Varnek"); }));
}

// Minimized through the window manager, the window goes to the tray, and
// comes back from there, every time.
TEST_F(TrayOnDesktop, MinimizedWindowGoesToTheTray) {
    for (int time = 0; time < 2; ++time) {
        ASSERT_TRUE(desktop.xdotool({"windowminimize", window}));
        ASSERT_TRUE(eventually([this] { return !shown("Varnek"); })) << "still on the screen";
        EXPECT_EQ(desktop.run({"xprop", "-id", window, "WM_STATE"}).output.find("Iconic"),
                  std::string::npos)
            << "left iconified with the window manager";
        clickIcon("1");
        ASSERT_TRUE(eventually([this] { return shown("Varnek"); })) << "not back";
    }
}

TEST_F(TrayOnDesktop, QuitterFromTheTrayEndsTheProgramAndSavesThePosition) {
    const auto [left, top] = framePosition(window);
    clickIcon("1"); // in the tray: the position stays the one recorded on the screen
    ASSERT_TRUE(eventually([this] { return !shown("Varnek"); }));
    chooseFromTrayMenu(2);
    EXPECT_EQ(desktop.waitForProgramExit(), 0);
    EXPECT_EQ(storedPosition(), std::to_string(top * 15) + " " + std::to_string(left * 15) + "\n");
}

TEST_F(TrayOnDesktop, MovedWindowIsRecordedWithinASecond) {
    ASSERT_TRUE(desktop.xdotool({"windowmove", "--sync", window, "200", "150"}));
    const auto [left, top] = framePosition(window);
    ASSERT_NE(left, 364) << "the window did not move";
    std::this_thread::sleep_for(1300ms);
    chooseFromTrayMenu(2);
    EXPECT_EQ(desktop.waitForProgramExit(), 0);
    EXPECT_EQ(storedPosition(), std::to_string(top * 15) + " " + std::to_string(left * 15) + "\n");
}

// The About box over the shown window: centred at 337, 197 with its outer
// 350 x 308 pixels (5250 x 4620 twips), a dialog of the main window with no
// taskbar button of its own, closed by its OK button.
TEST_F(TrayOnDesktop, F1OpensTheAboutBoxAndOkClosesIt) {
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", window}));
    ASSERT_TRUE(desktop.xdotool({"key", "F1"}));
    const std::string about = desktop.waitForWindow(AboutTitle);
    ASSERT_FALSE(about.empty()) << "no About box";
    EXPECT_TRUE(eventually([&] {
        const WindowGeometry at = desktop.windowGeometry(about);
        return at.x - at.frameLeft == 337 && at.y - at.frameTop == 197 &&
               at.width + at.frameLeft + at.frameRight == 350 &&
               at.height + at.frameTop + at.frameBottom == 308;
    })) << "not centred at its outer size";
    const std::string hints =
        desktop.run({"xprop", "-id", about, "WM_TRANSIENT_FOR", "_NET_WM_WINDOW_TYPE"}).output;
    EXPECT_NE(hints.find("WM_TRANSIENT_FOR(WINDOW): window id # "), std::string::npos) << hints;
    EXPECT_NE(hints.find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << hints;

    ASSERT_TRUE(desktop.xdotool({"mousemove", "--window", about, "183", "246", "click", "1"}));
    EXPECT_TRUE(eventually([this] { return !shown(AboutTitle); })) << "OK did not close it";
    EXPECT_TRUE(shown("Varnek"));
    EXPECT_TRUE(desktop.programRunning());
}

TEST_F(TrayOnDesktop, TrayRestoreClosesTheAboutBoxOpenedFromTheTray) {
    clickIcon("1");
    ASSERT_TRUE(eventually([this] { return !shown("Varnek"); }));
    chooseFromTrayMenu(3);
    ASSERT_FALSE(desktop.waitForWindow(AboutTitle).empty()) << "no About box";
    EXPECT_FALSE(shown("Varnek")) << "the About box brought the window back";
    clickIcon("1");
    EXPECT_TRUE(eventually([this] { return shown("Varnek") && !shown(AboutTitle); }));
}

// Closing the only window on the screen must not end a program that lives
// on in the tray.
TEST_F(TrayOnDesktop, OkOnTheAboutBoxOpenedFromTheTrayLeavesTheWindowThere) {
    clickIcon("1");
    ASSERT_TRUE(eventually([this] { return !shown("Varnek"); }));
    chooseFromTrayMenu(3);
    const std::string about = desktop.waitForWindow(AboutTitle);
    ASSERT_FALSE(about.empty()) << "no About box";
    ASSERT_TRUE(desktop.xdotool({"mousemove", "--window", about, "183", "246", "click", "1"}));
    EXPECT_TRUE(eventually([this] { return !shown(AboutTitle); })) << "OK did not close it";
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(desktop.programRunning()) << "the program ended with the About box";
    EXPECT_FALSE(shown("Varnek")) << "the window left the tray";
    clickIcon("1");
    EXPECT_TRUE(eventually([this] { return shown("Varnek"); }));
}

// "Quitter" while the About box is open: the box, the window and the
// program end together, the settings written.
TEST_F(TrayOnDesktop, QuitterOverTheAboutBoxEndsTheProgram) {
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", window}));
    ASSERT_TRUE(desktop.xdotool({"key", "F1"}));
    ASSERT_FALSE(desktop.waitForWindow(AboutTitle).empty()) << "no About box";
    chooseFromTrayMenu(2);
    EXPECT_EQ(desktop.waitForProgramExit(), 0);
    EXPECT_FALSE(storedPosition().empty());
}

class NoTrayOnDesktop : public OnDesktop {
protected:
    NoTrayOnDesktop() : OnDesktop({.trayHost = false}) {}
};

// Without a tray the program still runs, and a minimized window stays
// iconified where the window manager can give it back, not withdrawn.
TEST_F(NoTrayOnDesktop, MinimizedWindowStaysWithTheWindowManager) {
    ASSERT_TRUE(desktop.xdotool({"windowminimize", "--sync", window}));
    EXPECT_TRUE(eventually([this] {
        return desktop.run({"xprop", "-id", window, "WM_STATE"}).output.find("Iconic") !=
               std::string::npos;
    })) << desktop.run({"xprop", "-id", window, "WM_STATE"}).output;
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", window}));
    EXPECT_TRUE(eventually([this] { return shown("Varnek"); }));
    EXPECT_TRUE(desktop.programRunning());
}

} // namespace
} // namespace varnek::e2e
