#include "desktop/tray.h"

#include "assets/picture.h"

#include <QApplication>
#include <QMenu>

namespace varnek {

Tray::Tray(QObject* parent) : QObject(parent), icon_(this) {
    icon_.setIcon(QIcon(loadPicture(QStringLiteral(":/assets/tray_icon.png"))));
    icon_.setToolTip(QStringLiteral("Varnek"));
    connect(&icon_, &QSystemTrayIcon::activated, this, &Tray::iconActivated);
}

void Tray::ShowIcon() {
    icon_.show();
}

void Tray::setMenu(QMenu* menu) {
    icon_.setContextMenu(menu);
}

bool Tray::isAvailable() const {
    return assumedAvailable_.value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

std::optional<qint32> Tray::notifyValue(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return LeftClick;
    case QSystemTrayIcon::Context:
        return RightClick;
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
    return std::nullopt;
}

void Tray::iconActivated(QSystemTrayIcon::ActivationReason reason) {
    if (isSecondClick(reason))
        return;
    if (const auto value = notifyValue(reason))
        emit Notify(*value);
}

// A double click on the icon toggles the window once, not hiding it and
// bringing it straight back. An XEmbed tray reports it as Trigger for the
// first press and DoubleClick for the second; a StatusNotifierItem host
// (Xfce, Plasma) as two activations, both Trigger. So a Trigger within the
// double-click interval of a first click is its second click too. As on
// X11, the click after a double click, or after another button, is a first
// click again.
bool Tray::isSecondClick(QSystemTrayIcon::ActivationReason reason) {
    const bool second = reason == QSystemTrayIcon::DoubleClick ||
                        (reason == QSystemTrayIcon::Trigger && sinceFirstClick_.isValid() &&
                         !sinceFirstClick_.hasExpired(QApplication::doubleClickInterval()));
    if (reason == QSystemTrayIcon::Trigger && !second)
        sinceFirstClick_.start();
    else
        sinceFirstClick_.invalidate();
    return second;
}

} // namespace varnek
