// The window's two states, EtatNormal (shown, check mark set, Timer1 on) and
// EtatReduit (minimized and hidden, check mark cleared, Timer1 off), driven
// through the handlers that the tray icon, the tray menu, the keyboard and
// the window system call; the About box and the tray menu run their nested
// event loops inside them, as on a desktop.

#include "tests/desktop/window_fixture.h"

#include "about/apropos.h"
#include "desktop/tray.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace varnek::test {
namespace {

enum class State { Normal, Reduit };

const char* nameOf(State state) {
    return state == State::Normal ? "EtatNormal" : "EtatReduit";
}

class WindowStatesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The offscreen platform has no tray; these tests need one.
        window->Tray1->assumeAvailable(true);
    }

    void expectState(State expected, const char* context) {
        const bool normal = expected == State::Normal;
        EXPECT_EQ(window->windowMinimized(), !normal) << context << ": minimized";
        EXPECT_EQ(window->isVisible(), normal) << context << ": shown";
        EXPECT_EQ(window->mTray[0]->isChecked(), normal) << context << ": check mark";
        EXPECT_EQ(window->Timer1->isActive(), normal) << context << ": Timer1";
    }

    void enter(State state) {
        if (state == State::Reduit)
            window->Tray1_Notify(1);
        expectState(state, "set-up");
    }

    // Runs `whileOpen` from inside the nested event loop (the About box or
    // the tray menu) that `action` opens, once it is open; anything left
    // open a few seconds later is closed as a failure. Returns once action
    // returns.
    void whileInside(const std::function<void()>& action, const std::function<void()>& whileOpen) {
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (ran || !(Apropos::isOpen() || window->mnTray->isVisible()))
                return;
            ran = true;
            whileOpen();
        });
        poll.start(0);
        QTimer watchdog;
        bool closing = false;
        QObject::connect(&watchdog, &QTimer::timeout, [this, &closing] {
            if (closing) // still stuck: end every loop rather than hang
                QCoreApplication::exit(1);
            closing = true;
            ADD_FAILURE() << "a nested loop stayed open";
            Apropos::unloadIfOpen();
            window->mnTray->hide();
        });
        watchdog.start(3000);
        action();
        EXPECT_TRUE(ran);
    }

    // Counts the tray menu's pop-ups and dismisses each at once.
    int countMenus(const std::function<void()>& action) {
        int shown = 0;
        const auto connection = QObject::connect(window->mnTray, &QMenu::aboutToShow, [&] {
            ++shown;
            QTimer::singleShot(0, window->mnTray, &QMenu::hide);
        });
        action();
        QTest::qWait(20);
        QObject::disconnect(connection);
        return shown;
    }

    static void clickOk() {
        ASSERT_TRUE(Apropos::isOpen());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<Apropos*>(top); box && box->isVisible())
                QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("Command1")),
                                  Qt::LeftButton);
    }

    QString settingsText() const {
        QFile file(folder.filePath(QStringLiteral("Varnek.ini")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(WindowStatesTest, StartsInEtatNormal) {
    expectState(State::Normal, "at start");
}

// The rows of the state table that need no nested loop.
TEST_F(WindowStatesTest, MinimizeTrayClickAndFirstItemMoveBetweenTheStates) {
    struct {
        const char* event;
        State from;
        std::function<void(Varnek&)> act;
        State to;
    } const rows[] = {
        {"the user minimizes", State::Normal,
         [](Varnek& w) { w.setWindowState(w.windowState() | Qt::WindowMinimized); }, State::Reduit},
        {"tray event 1", State::Normal, [](Varnek& w) { w.Tray1_Notify(1); }, State::Reduit},
        {"tray event 1", State::Reduit, [](Varnek& w) { w.Tray1_Notify(1); }, State::Normal},
        {"Calculatrice...", State::Normal, [](Varnek& w) { w.mTray_Click(0); }, State::Reduit},
        {"Calculatrice...", State::Reduit, [](Varnek& w) { w.mTray_Click(0); }, State::Normal},
    };
    for (const auto& row : rows) {
        openWindow();
        window->Tray1->assumeAvailable(true);
        enter(row.from);
        row.act(*window);
        const std::string context = std::string(row.event) + " in " + nameOf(row.from);
        expectState(row.to, context.c_str());
        EXPECT_FALSE(Apropos::isOpen()) << context << ": a restore opened the About box";
    }
}

TEST_F(WindowStatesTest, TwoTrayClicksGoToTheTrayAndBack) {
    window->Tray1_Notify(1);
    expectState(State::Reduit, "first click");
    window->Tray1_Notify(1);
    expectState(State::Normal, "second click");
}

// Ticks record the frame's top-left in twips while the window is shown, and
// start again after every way back from the tray.
TEST_F(WindowStatesTest, TicksRecordThePositionOnlyWhileShown) {
    const std::pair<const char*, std::function<void()>> restores[] = {
        {"tray event 1", [this] { window->Tray1_Notify(1); }},
        {"Calculatrice...", [this] { window->mTray_Click(0); }},
        {"A propos... then OK",
         [this] {
             whileInside([this] { window->mTray_Click(4); }, clickOk);
             window->mTray_Click(0);
         }},
    };
    for (const auto& [path, restore] : restores) {
        window->move(40, 30);
        window->Timer1_Timer();
        EXPECT_EQ(window->PosHaut, 30 * 15) << path;
        EXPECT_EQ(window->PosGauche, 40 * 15) << path;

        window->Tray1_Notify(1);
        window->move(60, 50);
        window->Timer1_Timer();
        EXPECT_EQ(window->PosHaut, 30 * 15) << path << ": a tick in the tray recorded";

        restore();
        expectState(State::Normal, path);
        window->move(70, 80);
        window->Timer1_Timer();
        EXPECT_EQ(window->PosHaut, 80 * 15) << path;
        EXPECT_EQ(window->PosGauche, 70 * 15) << path;
    }
}

TEST_F(WindowStatesTest, OtherTrayValuesPopUpTheMenuInEitherState) {
    for (const State state : {State::Normal, State::Reduit}) {
        for (const qint32 value : {0, 2, -1}) {
            openWindow();
            window->Tray1->assumeAvailable(true);
            enter(state);
            EXPECT_EQ(countMenus([&] { window->Tray1_Notify(value); }), 1)
                << "value " << value << " in " << nameOf(state);
            expectState(state, "after dismissing the menu");
        }
    }
}

TEST_F(WindowStatesTest, RightButtonOnTheWindowsOwnSurfaceOnly) {
    const QPoint strip(window->width() - 2, 200); // right of the face picture
    ASSERT_EQ(window->childAt(strip), nullptr) << "no uncovered strip at the right edge";
    struct {
        const char* where;
        QPoint at;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int menus;
    } const presses[] = {
        {"strip, right", strip, Qt::RightButton, {}, 1},
        {"strip, Shift+right", strip, Qt::RightButton, Qt::ShiftModifier, 1},
        {"strip, Ctrl+right", strip, Qt::RightButton, Qt::ControlModifier, 1},
        {"strip, Alt+right", strip, Qt::RightButton, Qt::AltModifier, 1},
        {"strip, left", strip, Qt::LeftButton, {}, 0},
        {"strip, middle", strip, Qt::MiddleButton, {}, 0},
        {"face, right", QPoint(150, 560), Qt::RightButton, {}, 0},
        {"display, right", window->Aff->geometry().center(), Qt::RightButton, {}, 0},
        {"key, right", keyCentre(5), Qt::RightButton, {}, 0},
    };
    for (const auto& press : presses) {
        const int menus = countMenus([&] {
            QTest::mousePress(window->windowHandle(), press.button, press.modifiers, press.at);
            QTest::mouseRelease(window->windowHandle(), press.button, press.modifiers, press.at);
        });
        EXPECT_EQ(menus, press.menus) << press.where;
    }
    expectState(State::Normal, "after the presses");
}

TEST_F(WindowStatesTest, TrayEventWhileTheMenuIsOpenOpensNoSecondMenu) {
    int shown = 0;
    QObject::connect(window->mnTray, &QMenu::aboutToShow, [&] { ++shown; });
    whileInside([this] { window->Tray1_Notify(2); },
                [this] {
                    window->Tray1_Notify(2); // returns at once
                    EXPECT_TRUE(window->mnTray->isVisible());
                    window->mnTray->hide();
                });
    EXPECT_EQ(shown, 1);
}

// "A propos..." and F1: the About box is modal while the window keeps its
// state, and the common tail reads the state at the moment the box closed.
TEST_F(WindowStatesTest, AboutBoxFromTheMenuAndFromF1) {
    struct {
        const char* how;
        State from;
        std::function<void(Varnek&)> open;
        std::function<void(Varnek&)> whileOpen;
        State to;
    } const rows[] = {
        {"A propos... then OK", State::Normal, [](Varnek& w) { w.mTray_Click(4); },
         [](Varnek&) { clickOk(); }, State::Normal},
        {"A propos... then OK", State::Reduit, [](Varnek& w) { w.mTray_Click(4); },
         [](Varnek&) { clickOk(); }, State::Reduit},
        {"A propos..., tray restore", State::Reduit, [](Varnek& w) { w.mTray_Click(4); },
         [](Varnek& w) { w.Tray1_Notify(1); }, State::Normal},
        {"A propos..., to the tray, OK", State::Normal, [](Varnek& w) { w.mTray_Click(4); },
         [](Varnek& w) {
             w.Tray1_Notify(1);
             EXPECT_TRUE(Apropos::isOpen()) << "going to the tray closed the box";
             clickOk();
         },
         State::Reduit},
        {"F1 then OK", State::Normal,
         [](Varnek& w) { QTest::keyClick(w.windowHandle(), Qt::Key_F1); },
         [](Varnek&) { clickOk(); }, State::Normal},
        {"Shift+F1, to the tray, restore", State::Normal,
         [](Varnek& w) { QTest::keyClick(w.windowHandle(), Qt::Key_F1, Qt::ShiftModifier); },
         [](Varnek& w) {
             w.Tray1_Notify(1);
             w.Tray1_Notify(1);
             EXPECT_FALSE(Apropos::isOpen()) << "the restore left the box open";
         },
         State::Normal},
        {"Ctrl+F1 then OK", State::Normal,
         [](Varnek& w) { QTest::keyClick(w.windowHandle(), Qt::Key_F1, Qt::ControlModifier); },
         [](Varnek&) { clickOk(); }, State::Normal},
        // Every way back to the screen closes the box first, as the tray
        // restore does; "A propos..." over the box only raises it.
        {"F1, Calculatrice... twice", State::Normal,
         [](Varnek& w) { QTest::keyClick(w.windowHandle(), Qt::Key_F1); },
         [](Varnek& w) {
             w.mTray_Click(0);
             EXPECT_TRUE(Apropos::isOpen()) << "going to the tray closed the box";
             w.mTray_Click(0);
             EXPECT_FALSE(Apropos::isOpen()) << "the window was shown over its About box";
         },
         State::Normal},
        {"A propos..., Calculatrice...", State::Reduit, [](Varnek& w) { w.mTray_Click(4); },
         [](Varnek& w) {
             w.mTray_Click(0);
             EXPECT_FALSE(Apropos::isOpen()) << "the window was shown over its About box";
         },
         State::Normal},
        {"F1, A propos..., OK", State::Normal,
         [](Varnek& w) { QTest::keyClick(w.windowHandle(), Qt::Key_F1); },
         [](Varnek& w) {
             w.mTray_Click(4);
             EXPECT_TRUE(Apropos::isOpen()) << "A propos... closed the box";
             EXPECT_EQ(w.findChildren<Apropos*>().size(), 1);
             clickOk();
         },
         State::Normal},
        // The box keeps the user away from the window: a window manager
        // that minimizes the window all the same gets it back.
        {"F1, minimized by the window manager, OK", State::Normal,
         [](Varnek& w) { QTest::keyClick(w.windowHandle(), Qt::Key_F1); },
         [](Varnek& w) {
             w.setWindowState(w.windowState() | Qt::WindowMinimized);
             QTest::qWait(50); // the window system's reports of the state
             EXPECT_TRUE(w.isVisible()) << "the window went to the tray";
             EXPECT_FALSE(w.windowMinimized());
             clickOk();
         },
         State::Normal},
    };
    for (const auto& row : rows) {
        openWindow();
        window->Tray1->assumeAvailable(true);
        enter(row.from);
        const std::string context = std::string(row.how) + " from " + nameOf(row.from);
        whileInside([&] { row.open(*window); },
                    [&] {
                        EXPECT_TRUE(Apropos::isOpen()) << context;
                        expectState(row.from, (context + ", box open").c_str());
                        row.whileOpen(*window);
                    });
        EXPECT_FALSE(Apropos::isOpen()) << context;
        expectState(row.to, context.c_str());
        EXPECT_EQ(display(), QStringLiteral("0")) << context;
    }
}

// "Quitter" in either state, and from the menu popped up over an open About
// box: the box closes, the settings are written once, the window is gone
// and nothing acts on it afterwards.
TEST_F(WindowStatesTest, QuitterUnloadsOnceFromAnyState) {
    struct {
        const char* how;
        State from;
        bool fromInsideAbout;
    } const rows[] = {
        {"Quitter", State::Normal, false},
        {"Quitter", State::Reduit, false},
        {"Quitter over A propos...", State::Normal, true},
        {"Quitter over A propos...", State::Reduit, true},
    };
    for (const auto& row : rows) {
        openWindow();
        window->Tray1->assumeAvailable(true);
        window->move(40, 30);
        window->Timer1_Timer();
        enter(row.from);
        const std::string context = std::string(row.how) + " from " + nameOf(row.from);
        if (row.fromInsideAbout)
            whileInside([this] { window->mTray_Click(4); }, [this] { window->mTray_Click(2); });
        else
            window->mTray_Click(2);
        EXPECT_FALSE(Apropos::isOpen()) << context;
        EXPECT_FALSE(window->isVisible()) << context;
        EXPECT_TRUE(settingsText().contains(QStringLiteral("top=450"))) << context;

        // Unloaded: no handler brings the window back or writes again.
        window->Tray1_Notify(1);
        window->mTray_Click(0);
        EXPECT_FALSE(window->isVisible()) << context << ": shown after unloading";
        window->PosHaut = 1234;
        window.reset();
        EXPECT_FALSE(settingsText().contains(QStringLiteral("1234"))) << context;
    }
}

// Without a tray nothing could bring a hidden window back: minimizing leaves
// it in the taskbar, and a restore there brings EtatNormal back.
TEST_F(WindowStatesTest, WithoutATrayMinimizingKeepsTheWindowInTheTaskbar) {
    const std::pair<const char*, std::function<void(Varnek&)>> minimizes[] = {
        {"the user minimizes", [](Varnek& w) { w.setWindowState(Qt::WindowMinimized); }},
        {"Calculatrice...", [](Varnek& w) { w.mTray_Click(0); }},
    };
    for (const auto& [how, minimize] : minimizes) {
        openWindow();
        window->Tray1->assumeAvailable(false);
        window->move(40, 30);
        minimize(*window);
        EXPECT_TRUE(window->windowMinimized()) << how;
        EXPECT_TRUE(window->isVisible()) << how << ": hidden with no tray to bring it back";
        EXPECT_FALSE(window->mTray[0]->isChecked()) << how << ": check mark";
        EXPECT_FALSE(window->Timer1->isActive()) << how << ": Timer1";
        window->move(60, 50);
        window->Timer1_Timer();
        EXPECT_NE(window->PosHaut, 50 * 15) << how << ": a tick while minimized recorded";

        window->setWindowState(Qt::WindowNoState); // restored from the taskbar
        expectState(State::Normal, how);
    }
}

} // namespace
} // namespace varnek::test
