// The calculator in the system tray of a real desktop (openbox with trayer as
// tray host): the icon's clicks hide and bring back the window, the tray menu
// quits and opens the About box, F1 opens it too, and the position the
// window was moved to is what the settings file keeps. The About box beside
// the tray: no taskbar button, never under the window it blocks, a double
// click on OK that types nothing, its lavender OK, and no minimizing it.

#include "tests/e2e/desktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

namespace varnek::e2e {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const std::string AboutTitle = "A propos de Varnek";

class OnDesktop : public testing::Test {
protected:
    explicit OnDesktop(DesktopOptions options) : desktop(options) {}

    void SetUp() override {
        ASSERT_TRUE(desktop.ok()) << desktop.error();
        desktop.startProgram();
        window = desktop.waitForWindow();
        ASSERT_FALSE(window.empty()) << "no Varnek window";
    }

    bool shown(const std::string& title) const { return desktop.shown(title); }
    static bool eventually(const std::function<bool()>& condition,
                           std::chrono::milliseconds timeout = 5s) {
        return Desktop::eventually(condition, timeout);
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

    // A property of a window as xprop prints it.
    std::string property(const std::string& id, const std::string& name) const {
        return desktop.run({"xprop", "-id", id, name}).output;
    }

    bool iconified(const std::string& id) const {
        return property(id, "WM_STATE").find("Iconic") != std::string::npos;
    }

    // Opens the About box with F1 on the active window; its id.
    std::string openAboutWithF1() {
        EXPECT_TRUE(desktop.xdotool({"windowactivate", "--sync", window}));
        EXPECT_TRUE(desktop.xdotool({"key", "F1"}));
        return desktop.waitForWindow(AboutTitle);
    }

    // OK, at the centre of its 73 x 27 pixels at 147, 233 in the box.
    void clickOk(const std::string& about, int repeat = 1) {
        ASSERT_TRUE(desktop.xdotool({"mousemove", "--window", about, "183", "246", "click",
                                     "--repeat", std::to_string(repeat), "--delay", "60", "1"}));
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
        ASSERT_TRUE(eventually([this] { return desktop.trayIcon().has_value(); }))
            << "no tray icon";
    }

    // Clicks the icon, waiting out the double-click interval first.
    void clickIcon(const std::string& button, int repeat = 1) {
        ASSERT_TRUE(desktop.clickTrayIcon(button, repeat));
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

// However it was opened, and wherever the window went while it was open, the
// About box asks for no taskbar button: taskbars would list a dialog whose
// owner has none, as when the window is in the tray.
TEST_F(TrayOnDesktop, AboutBoxSkipsTheTaskbarWhateverOpenedIt) {
    const auto expectNoTaskbarButton = [this](const std::string& about, const char* how) {
        ASSERT_FALSE(about.empty()) << how << ": no About box";
        EXPECT_NE(property(about, "_NET_WM_STATE").find("_NET_WM_STATE_SKIP_TASKBAR"),
                  std::string::npos)
            << how << ": " << property(about, "_NET_WM_STATE");
        EXPECT_NE(property(about, "WM_TRANSIENT_FOR").find("window id # "), std::string::npos)
            << how;
    };

    expectNoTaskbarButton(openAboutWithF1(), "F1 over the shown window");
    clickOk(desktop.waitForWindow(AboutTitle));
    ASSERT_TRUE(eventually([this] { return !shown(AboutTitle); }));

    const std::string about = openAboutWithF1();
    clickIcon("1");
    ASSERT_TRUE(eventually([this] { return !shown("Varnek"); }));
    expectNoTaskbarButton(about, "F1, then the window to the tray");
    clickIcon("1");
    ASSERT_TRUE(eventually([this] { return shown("Varnek") && !shown(AboutTitle); }));

    clickIcon("1");
    ASSERT_TRUE(eventually([this] { return !shown("Varnek"); }));
    chooseFromTrayMenu(3);
    expectNoTaskbarButton(desktop.waitForWindow(AboutTitle), "A propos... from the tray");
}

// Every way back to the screen closes an open About box first, as the tray
// icon's restore does: the window is not shown blocked under its own box,
// and takes keys at once. "A propos..." over the box only raises it.
TEST_F(TrayOnDesktop, RestoreFromTheTrayMenuClosesTheAboutBoxFirst) {
    const auto expectUsableWithoutBox = [this](const std::string& typed, const Lines& tape,
                                               const char* how) {
        ASSERT_TRUE(eventually([this] { return shown("Varnek") && !shown(AboutTitle); }))
            << how << ": the About box is still open";
        ASSERT_TRUE(desktop.xdotool({"type", "--delay", "20", typed}));
        EXPECT_EQ(desktop.waitForTapeLines(tape.size()), tape) << how;
    };

    ASSERT_FALSE(openAboutWithF1().empty()) << "no About box";
    chooseFromTrayMenu(1); // to the tray, the box stays open
    ASSERT_TRUE(eventually([this] { return !shown("Varnek"); }));
    ASSERT_TRUE(shown(AboutTitle));
    chooseFromTrayMenu(1); // back
    expectUsableWithoutBox("12+", {"12", "+"}, "F1, Calculatrice... twice");

    clickIcon("1");
    ASSERT_TRUE(eventually([this] { return !shown("Varnek"); }));
    chooseFromTrayMenu(3);
    ASSERT_FALSE(desktop.waitForWindow(AboutTitle).empty()) << "no About box";
    chooseFromTrayMenu(1);
    expectUsableWithoutBox("3=", {"12", "+", "3", "=", "15"}, "A propos..., Calculatrice...");

    const std::string about = openAboutWithF1();
    chooseFromTrayMenu(3);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(desktop.run({"xdotool", "search", "--onlyvisible", "--name", "^" + AboutTitle + "$"})
                  .output,
              about + "\n")
        << "not the one About box";
    const std::string stacking =
        desktop.run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).output;
    std::ostringstream boxId, windowId;
    boxId << std::hex << "0x" << std::stoul(about);
    windowId << std::hex << "0x" << std::stoul(window);
    EXPECT_GT(stacking.find(boxId.str()), stacking.find(windowId.str()))
        << "the window was raised over its About box: " << stacking;
    clickOk(about);
    expectUsableWithoutBox("C", {"12", "+", "3", "=", "15", "0"}, "A propos... over the box, OK");
}

// At the default places OK lies over key 6: a double click on OK closes the
// box with its first click, and its second types nothing; a click there
// afterwards is a key again.
TEST_F(TrayOnDesktop, SecondClickOfADoubleClickOnOkReachesNoKey) {
    for (int time = 0; time < 3; ++time) {
        const std::string about = openAboutWithF1();
        ASSERT_FALSE(about.empty()) << "no About box";
        const WindowGeometry at = desktop.windowGeometry(about);
        clickOk(about, 2);
        ASSERT_TRUE(eventually([this] { return !shown(AboutTitle); })) << "OK did not close it";
        std::this_thread::sleep_for(600ms); // past the double-click interval
        EXPECT_FALSE(shown(AboutTitle)) << "the second click opened the box again";
        if (time == 2) {
            ASSERT_TRUE(desktop.xdotool({"mousemove", std::to_string(at.x + 183),
                                         std::to_string(at.y + 246), "click", "1"}));
        }
    }
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", window}));
    ASSERT_TRUE(desktop.xdotool({"type", "+"}));
    EXPECT_EQ(desktop.waitForTapeLines(2), Lines({"6", "+"}));
}

// OK's face in its back colour, lavender, with the bold black caption on it.
TEST_F(TrayOnDesktop, OkShowsItsLavenderFace) {
    const std::string about = openAboutWithF1();
    ASSERT_FALSE(about.empty()) << "no About box";
    int lavender = 0;
    int caption = 0;
    const bool painted = eventually([&] {
        const WindowGeometry at = desktop.windowGeometry(about);
        const QImage screen = desktop.screenshot();
        lavender = caption = 0;
        for (int x = at.x + 147; x < at.x + 147 + 73; ++x) {
            for (int y = at.y + 233; y < at.y + 233 + 27; ++y) {
                const QColor colour = screen.pixelColor(x, y);
                lavender += colour == QColor(192, 192, 255);
                caption += colour.lightness() < 64;
            }
        }
        return lavender > 1200 && caption > 20;
    });
    EXPECT_TRUE(painted) << lavender << " lavender and " << caption
                         << " dark pixels of the button's 1971";
    clickOk(about);
}

// The box offers no minimize box, but openbox minimizes it all the same when
// asked: it comes straight back, and the window keeps its state, shown or in
// the tray.
TEST_F(TrayOnDesktop, MinimizedAboutBoxComesStraightBack) {
    for (const bool fromTheTray : {false, true}) {
        const char* how = fromTheTray ? "A propos... from the tray" : "F1";
        std::string about;
        if (fromTheTray) {
            clickIcon("1");
            ASSERT_TRUE(eventually([this] { return !shown("Varnek"); }));
            chooseFromTrayMenu(3);
            about = desktop.waitForWindow(AboutTitle);
        } else {
            about = openAboutWithF1();
        }
        ASSERT_FALSE(about.empty()) << how << ": no About box";
        for (int time = 0; time < 2; ++time) {
            ASSERT_TRUE(desktop.xdotool({"windowminimize", about}));
            std::this_thread::sleep_for(500ms);
            EXPECT_TRUE(eventually([&] { return shown(AboutTitle) && !iconified(about); }))
                << how << ": the box stayed minimized";
            EXPECT_TRUE(eventually([&] {
                return fromTheTray ? !shown("Varnek") : shown("Varnek") && !iconified(window);
            })) << how
                << ": the window changed its state";
        }
        clickOk(about);
        ASSERT_TRUE(eventually([this] { return !shown(AboutTitle); })) << how;
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(shown("Varnek"), !fromTheTray) << how << ": after OK";
        if (fromTheTray) {
            clickIcon("1");
            EXPECT_TRUE(eventually([this] { return shown("Varnek"); }));
        }
    }
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", window}));
    ASSERT_TRUE(desktop.xdotool({"type", "7+"}));
    EXPECT_EQ(desktop.waitForTapeLines(2), Lines({"7", "+"}));
}

// The same desktop with a taskbar too: tint2 at the top left, drawing each
// task button as a bare green block, so that the buttons can be counted on
// the screen. The tray stays trayer's.
class TaskbarOnDesktop : public TrayOnDesktop {
protected:
    void SetUp() override {
        TrayOnDesktop::SetUp();
        const std::filesystem::path config = desktop.programFolder().parent_path() / "tint2rc";
        std::ofstream(config) << "rounded = 0\nborder_width = 0\n"
                                 "background_color = #000000 100\nborder_color = #000000 100\n"
                                 "rounded = 0\nborder_width = 0\n"
                                 "background_color = #00ff00 100\nborder_color = #00ff00 100\n"
                                 "panel_items = T\npanel_size = 400 24\npanel_margin = 0 0\n"
                                 "panel_padding = 0 0 0\npanel_background_id = 1\n"
                                 "panel_position = top left horizontal\nstrut_policy = none\n"
                                 "disable_transparency = 1\nmouse_effects = 0\n"
                                 "taskbar_padding = 0 0 4\ntaskbar_name = 0\n"
                                 "task_text = 0\ntask_icon = 0\ntask_tooltip = 0\n"
                                 "task_maximum_size = 40 24\ntask_padding = 0 0 0\n"
                                 "task_background_id = 2\ntask_active_background_id = 2\n"
                                 "task_urgent_background_id = 2\n"
                                 "task_iconified_background_id = 2\n";
        taskbar = desktop.startProcess({"tint2", "-c", config.string()});
        ASSERT_TRUE(eventually([this] { return taskButtons() == 1; }))
            << "no taskbar with the window's button";
    }

    void TearDown() override { Desktop::stopProcess(taskbar); }

    // The green blocks across the middle of the panel.
    int taskButtons() const {
        const QImage screen = desktop.screenshot();
        int buttons = 0;
        bool inButton = false;
        for (int x = 0; x < 400; ++x) {
            const bool green = screen.pixelColor(x, 12) == QColor(0, 255, 0);
            buttons += green && !inButton;
            inButton = green;
        }
        return buttons;
    }

    // What the taskbar shows once it has caught up with a change.
    int taskButtonsAfterAWhile() const {
        std::this_thread::sleep_for(700ms);
        return taskButtons();
    }

    pid_t taskbar = -1;
};

TEST_F(TaskbarOnDesktop, AboutBoxGetsNoButtonWhereverTheWindowIs) {
    ASSERT_FALSE(openAboutWithF1().empty()) << "no About box";
    EXPECT_EQ(taskButtonsAfterAWhile(), 1) << "F1 over the shown window";
    clickIcon("1");
    ASSERT_TRUE(eventually([this] { return !shown("Varnek"); }));
    EXPECT_EQ(taskButtonsAfterAWhile(), 0) << "F1, then the window to the tray";
    clickIcon("1");
    ASSERT_TRUE(eventually([this] { return shown("Varnek") && !shown(AboutTitle); }));
    EXPECT_EQ(taskButtonsAfterAWhile(), 1) << "back from the tray";

    clickIcon("1");
    ASSERT_TRUE(eventually([this] { return !shown("Varnek"); }));
    chooseFromTrayMenu(3);
    ASSERT_FALSE(desktop.waitForWindow(AboutTitle).empty()) << "no About box";
    EXPECT_EQ(taskButtonsAfterAWhile(), 0) << "A propos... from the tray";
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
