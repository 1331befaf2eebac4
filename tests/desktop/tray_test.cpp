// The tray icon layer: what it shows, and which activations of the icon
// reach the main window as which Notify value.

#include "desktop/tray.h"

#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace {

using varnek::Tray;

TEST(Tray, ShowsTheCalculatorIconWithItsName) {
    Tray tray;
    EXPECT_EQ(tray.tooltip(), QStringLiteral("Varnek"));
    EXPECT_EQ(tray.icon().availableSizes(), QList<QSize>{QSize(16, 16)});
    // The main window pops up its own menu on a right click.
    EXPECT_EQ(tray.findChild<QSystemTrayIcon*>()->contextMenu(), nullptr);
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
        QList<qint32> raised;
        for (const QList<QVariant>& event : notify)
            raised << event.at(0).value<qint32>();
        EXPECT_EQ(raised, row.raised) << "reason " << int(row.reason);
    }
}

} // namespace
