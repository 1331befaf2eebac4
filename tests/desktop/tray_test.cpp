// The tray icon layer: what it shows, the menu it offers the tray, and
// which activations of the icon reach the main window as which Notify value.

#include "desktop/tray.h"
#include "tests/desktop/window_fixture.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

using varnek::Tray;

TEST(Tray, ShowsTheCalculatorIconWithItsName) {
    Tray tray;
    EXPECT_EQ(tray.tooltip(), QStringLiteral("Varnek"));
    EXPECT_EQ(tray.icon().availableSizes(), QList<QSize>{QSize(16, 16)});
}

// Hosts that draw the menu themselves (StatusNotifierItem) get the window's
// own tray menu, the one the window pops up.
using TrayOfTheWindow = varnek::test::WindowTest;
TEST_F(TrayOfTheWindow, OffersTheWindowsTrayMenu) {
    auto* icon = window->Tray1->findChild<QSystemTrayIcon*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->contextMenu(), window->mnTray);
}

QList<qint32> raisedValues(const QSignalSpy& notify) {
    QList<qint32> raised;
    for (const QList<QVariant>& event : notify)
        raised << event.at(0).value<qint32>();
    return raised;
}

// A left click toggles the window (1), a right click asks for the menu (2);
// the second press of a double click, the middle button and activations the
// tray cannot name raise nothing, so one double click toggles only once.
TEST(Tray, ActivationsRaiseTheirValues) {
    struct {
        QSystemTrayIcon::ActivationReason reason;
        QList<qint32> raised;
    } const cases[] = {
        {QSystemTrayIcon::Trigger, {1}},    {QSystemTrayIcon::Context, {2}},
        {QSystemTrayIcon::DoubleClick, {}}, {QSystemTrayIcon::MiddleClick, {}},
        {QSystemTrayIcon::Unknown, {}},
    };
    for (const auto& row : cases) {
        Tray tray;
        QSignalSpy notify(&tray, &Tray::Notify);
        auto* icon = tray.findChild<QSystemTrayIcon*>();
        ASSERT_NE(icon, nullptr);
        emit icon->activated(row.reason);
        EXPECT_EQ(raisedValues(notify), row.raised) << "reason " << int(row.reason);
    }
}

// A double click raises one left click however the tray reports it: as
// Trigger then DoubleClick (XEmbed), or as two Triggers within the
// double-click interval (StatusNotifierItem hosts). After a double click,
// after the interval, or after another button, a Trigger is a click again.
TEST(Tray, ADoubleClickRaisesOneLeftClick) {
    using Reason = QSystemTrayIcon::ActivationReason;
    constexpr Reason T = QSystemTrayIcon::Trigger;
    constexpr Reason Double = QSystemTrayIcon::DoubleClick;
    constexpr Reason Right = QSystemTrayIcon::Context;
    constexpr Reason Pause = QSystemTrayIcon::Unknown; // stands for waiting out the interval
    struct {
        const char* name;
        std::vector<Reason> activations;
        QList<qint32> raised;
    } const cases[] = {
        {"XEmbed double click", {T, Double}, {1}},
        {"StatusNotifier double click", {T, T}, {1}},
        {"XEmbed triple click", {T, Double, T}, {1, 1}},
        {"StatusNotifier triple click", {T, T, T}, {1, 1}},
        {"two double clicks", {T, T, T, T}, {1, 1}},
        {"two clicks the interval apart", {T, Pause, T}, {1, 1}},
        {"left, right, left", {T, Right, T}, {1, 2, 1}},
    };
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(100);
    for (const auto& row : cases) {
        Tray tray;
        QSignalSpy notify(&tray, &Tray::Notify);
        auto* icon = tray.findChild<QSystemTrayIcon*>();
        for (Reason reason : row.activations) {
            if (reason == Pause)
                QTest::qWait(150);
            else
                emit icon->activated(reason);
        }
        EXPECT_EQ(raisedValues(notify), row.raised) << row.name;
    }
    hints->setMouseDoubleClickInterval(interval);
}

} // namespace
