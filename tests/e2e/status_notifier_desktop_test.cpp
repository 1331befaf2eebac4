// The calculator in the tray of a StatusNotifier host, Xfce's panel: the
// host shows the program's own tray menu, whose items act and whose check
// mark follows the window, and a double click on the icon toggles the
// window once. The menu is read and used as the host does, over D-Bus with
// busctl, and used as a user does, on the panel. Beside it, the XEmbed tray
// with the same menu: the tray pops it up, and only once.

#include "tests/e2e/desktop.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace varnek::e2e {
namespace {

using namespace std::chrono_literals;

const std::string AboutTitle = "A propos de Varnek";

// An entry of the tray menu as the item publishes it (com.canonical.dbusmenu).
struct MenuEntry {
    int id = 0;
    std::string text; // the label, "-" for a separator, "[x] " before a set check mark
};

class TrayTest : public testing::Test {
protected:
    explicit TrayTest(DesktopOptions options) : desktop(options) {}

    void SetUp() override {
        ASSERT_TRUE(desktop.ok()) << desktop.error();
        desktop.startProgram();
        window = desktop.waitForWindow();
        ASSERT_FALSE(window.empty()) << "no Varnek window";
        ASSERT_TRUE(Desktop::eventually([this] { return desktop.trayIcon().has_value(); }))
            << "no tray icon";
    }

    // The program's windows on the screen, its menus among them.
    std::set<std::string> programWindows() const { return visibleWindows("varnek"); }

    std::set<std::string> visibleWindows(const std::string& windowClass) const {
        std::istringstream ids(
            desktop.run({"xdotool", "search", "--onlyvisible", "--class", windowClass}).output);
        std::set<std::string> found;
        for (std::string id; std::getline(ids, id);)
            found.insert(id);
        return found;
    }

    bool windowIn(bool shown) const { return desktop.shown("Varnek") == shown; }

    // Whether the program pops up no window of its own for a while.
    bool programWindowsStay(const std::set<std::string>& windows) const {
        return !Desktop::eventually([&] { return programWindows() != windows; }, 400ms);
    }

    Desktop desktop;
    std::string window;
};

class StatusNotifierTray : public TrayTest {
protected:
    StatusNotifierTray() : TrayTest({.statusNotifierHost = true}) {}

    void SetUp() override {
        TrayTest::SetUp();
        ASSERT_TRUE(Desktop::eventually([this] { return findItem(); }))
            << "no StatusNotifierItem on the bus";
    }

    std::string busctl(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"busctl", "--user"});
        return desktop.run(arguments).output;
    }

    // The watcher lists the item as ":1.7/StatusNotifierItem".
    bool findItem() {
        const std::string items =
            busctl({"get-property", "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                    "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"});
        const auto quote = items.find('"');
        const auto slash = items.find('/', quote);
        if (quote == std::string::npos || slash == std::string::npos)
            return false;
        item = items.substr(quote + 1, slash - quote - 1);
        return true;
    }

    // The object path of the item's menu; "/NO_DBUSMENU" for none.
    std::string menuPath() const {
        const std::string menu = busctl(
            {"get-property", item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Menu"});
        const auto quote = menu.find('"');
        return quote == std::string::npos
                   ? std::string()
                   : menu.substr(quote + 1, menu.find('"', quote + 1) - quote - 1);
    }

    // The menu's entries, top to bottom, as a host reads them.
    std::vector<MenuEntry> menu() const {
        const std::string layout =
            busctl({"--json=short", "call", item, menuPath(), "com.canonical.dbusmenu", "GetLayout",
                    "iias", "--", "0", "-1", "0"});
        // {"data": [revision, [0, {root properties}, [{"data": [id, {properties}, []]}...]]]}
        const QJsonArray root =
            QJsonDocument::fromJson(QByteArray::fromStdString(layout))["data"][1].toArray();
        std::vector<MenuEntry> entries;
        for (const QJsonValue& child : root.at(2).toArray()) {
            const QJsonArray node = child["data"].toArray();
            const QJsonObject properties = node.at(1).toObject();
            const auto property = [&](const char* name) { return properties[name]["data"]; };
            std::string text = property("label").toString().toStdString();
            if (property("type").toString() == "separator")
                text = "-";
            if (property("toggle-type").toString() == "checkmark" &&
                property("toggle-state").toInt() == 1)
                text = "[x] " + text;
            entries.push_back({node.at(0).toInt(), text});
        }
        return entries;
    }

    std::vector<std::string> menuTexts() const {
        std::vector<std::string> texts;
        for (const MenuEntry& entry : menu())
            texts.push_back(entry.text);
        return texts;
    }

    bool checkMarkSet() const {
        const std::vector<std::string> texts = menuTexts();
        return !texts.empty() && texts.front() == "[x] Calculatrice...";
    }

    // The window and the check mark of "Calculatrice..." agree: both shown
    // and set, or both gone and cleared.
    bool inState(bool normal) const { return windowIn(normal) && checkMarkSet() == normal; }

    // Chooses an entry as the host does when the user clicks it. The call
    // returns before the program is done: "A propos..." waits on its box.
    void choose(const std::string& label) {
        const std::vector<MenuEntry> entries = menu();
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const MenuEntry& e) {
            return e.text == label || e.text == "[x] " + label;
        });
        ASSERT_NE(entry, entries.end()) << "no " << label << " in the menu";
        busctl({"--expect-reply=no", "call", item, menuPath(), "com.canonical.dbusmenu", "Event",
                "isvu", std::to_string(entry->id), "clicked", "i", "0", "0"});
    }

    // What the host calls for a click on the icon.
    void activate() {
        desktop.waitOutDoubleClick();
        busctl({"--expect-reply=no", "call", item, "/StatusNotifierItem",
                "org.kde.StatusNotifierItem", "Activate", "ii", "0", "0"});
    }

    // The panel draws the item's menu in its systray's process.
    bool hostMenuShown() const {
        for (const std::string& id : visibleWindows("wrapper-2.0"))
            if (desktop.run({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"})
                    .output.find("POPUP_MENU") != std::string::npos)
                return true;
        return false;
    }

    std::string item; // the item's bus name
};

TEST_F(StatusNotifierTray, PublishesTheTrayMenuWithTheCheckMarkSet) {
    EXPECT_NE(menuPath(), "/NO_DBUSMENU");
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"[x] Calculatrice...", "-", "Quitter", "-",
                                                     "A propos..."}));
}

// Every way between the screen and the tray, again and again: the icon
// and "Calculatrice..." each way, the check mark following every time.
TEST_F(StatusNotifierTray, CheckMarkFollowsTheWindowWhicheverWayItMoves) {
    for (int round = 0; round < 5; ++round) {
        choose("Calculatrice...");
        ASSERT_TRUE(Desktop::eventually([this] { return inState(false); }))
            << "round " << round << ": \"Calculatrice...\" did not send it to the tray";
        activate();
        ASSERT_TRUE(Desktop::eventually([this] { return inState(true); }))
            << "round " << round << ": the icon did not bring it back";
        activate();
        ASSERT_TRUE(Desktop::eventually([this] { return inState(false); }))
            << "round " << round << ": the icon did not send it to the tray";
        choose("Calculatrice...");
        ASSERT_TRUE(Desktop::eventually([this] { return inState(true); }))
            << "round " << round << ": \"Calculatrice...\" did not bring it back";
    }
}

// From the tray, the About box comes alone; the icon closes it and brings
// the window back. Over the shown window, OK leaves it shown.
TEST_F(StatusNotifierTray, AProposFromTheMenuInBothStates) {
    activate();
    ASSERT_TRUE(Desktop::eventually([this] { return inState(false); }));
    choose("A propos...");
    ASSERT_FALSE(desktop.waitForWindow(AboutTitle).empty()) << "no About box";
    EXPECT_TRUE(inState(false)) << "the About box brought the window back";
    activate();
    EXPECT_TRUE(Desktop::eventually([this] { return inState(true) && !desktop.shown(AboutTitle); }))
        << "the icon did not close the About box and bring the window back";

    choose("A propos...");
    const std::string about = desktop.waitForWindow(AboutTitle);
    ASSERT_FALSE(about.empty()) << "no About box over the window";
    EXPECT_TRUE(inState(true));
    ASSERT_TRUE(desktop.xdotool({"mousemove", "--window", about, "183", "246", "click", "1"}));
    EXPECT_TRUE(Desktop::eventually([this] { return !desktop.shown(AboutTitle); }))
        << "OK did not close it";
    EXPECT_TRUE(inState(true));
}

// On the panel, as a user: the icon sends the window to the tray, a right
// click shows the host's menu and no menu of the program's, and "Quitter"
// there ends the program with its settings written.
TEST_F(StatusNotifierTray, RightClickOnTheIconShowsTheMenuOnceAndQuitterEnds) {
    ASSERT_TRUE(desktop.clickTrayIcon("1"));
    ASSERT_TRUE(Desktop::eventually([this] { return inState(false); }));
    ASSERT_TRUE(desktop.clickTrayIcon("3"));
    ASSERT_TRUE(Desktop::eventually([this] { return hostMenuShown(); }))
        << "the panel showed no menu of the program's";
    EXPECT_TRUE(programWindowsStay({})) << "the program popped up its own menu as well";
    for (const char* key : {"Down", "Down", "Return"})
        ASSERT_TRUE(desktop.xdotool({"key", key}));
    EXPECT_EQ(desktop.waitForProgramExit(), 0);
    EXPECT_NE(desktop.readProgramFile("Varnek.ini").find("[Position]"), std::string::npos);
}

// A host that asks the program for its menu (ContextMenu) gets it popped
// up by the program, once.
TEST_F(StatusNotifierTray, ContextMenuRequestPopsUpTheProgramsMenu) {
    const std::set<std::string> before = programWindows();
    busctl({"--expect-reply=no", "call", item, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
            "ContextMenu", "ii", "100", "100"});
    ASSERT_TRUE(Desktop::eventually([&] { return programWindows().size() == before.size() + 1; }))
        << "no menu";
    EXPECT_TRUE(programWindowsStay(programWindows())) << "a second menu";
    ASSERT_TRUE(desktop.xdotool({"key", "Escape"}));
    EXPECT_TRUE(Desktop::eventually([&] { return programWindows() == before; }));
    EXPECT_TRUE(inState(true));
}

// The panel sends a double click as two activations; Plasma does the same.
// Either way the window moves once and stays where it went.
TEST_F(StatusNotifierTray, DoubleClickOnTheIconTogglesTheWindowOnce) {
    for (int round = 0; round < 10; ++round) {
        const bool toScreen = round % 2 == 1;
        ASSERT_TRUE(desktop.clickTrayIcon("1", 2));
        ASSERT_TRUE(Desktop::eventually([&] { return inState(toScreen); }))
            << "round " << round << ": the double click left the window where it was";
        EXPECT_FALSE(Desktop::eventually([&] { return !inState(toScreen); }, 500ms))
            << "round " << round << ": the double click moved the window twice";
    }
    desktop.waitOutDoubleClick();
    for (int call = 0; call < 2; ++call)
        busctl({"--expect-reply=no", "call", item, "/StatusNotifierItem",
                "org.kde.StatusNotifierItem", "Activate", "ii", "0", "0"});
    ASSERT_TRUE(Desktop::eventually([&] { return inState(false); }));
    EXPECT_FALSE(Desktop::eventually([&] { return !inState(false); }, 500ms))
        << "two activations at once moved the window twice";
}

class XEmbedTray : public TrayTest {
protected:
    XEmbedTray() : TrayTest({.trayHost = true}) {}
};

// The tray pops up the menu itself on a right click; the program, told of
// the same click, shows no second one, then or once the first has closed.
TEST_F(XEmbedTray, RightClickShowsTheMenuOnce) {
    for (int round = 0; round < 5; ++round) {
        const std::set<std::string> before = programWindows();
        ASSERT_TRUE(desktop.clickTrayIcon("3"));
        ASSERT_TRUE(Desktop::eventually([&] {
            return programWindows().size() == before.size() + 1;
        })) << "round "
            << round << ": no menu";
        EXPECT_TRUE(programWindowsStay(programWindows())) << "round " << round << ": two menus";
        ASSERT_TRUE(desktop.xdotool({"key", "Escape"}));
        ASSERT_TRUE(Desktop::eventually([&] { return programWindows() == before; }))
            << "round " << round << ": the menu stayed";
        EXPECT_TRUE(programWindowsStay(before))
            << "round " << round << ": a menu came again after the first";
    }
}

} // namespace
} // namespace varnek::e2e
