#include "desktop/tray.h"

#include "assets/picture.h"

namespace varnek {

Tray::Tray(QObject* parent) : QObject(parent), icon_(this) {
    icon_.setIcon(QIcon(loadPicture(QStringLiteral(":/assets/tray_icon.png"))));
    icon_.setToolTip(QStringLiteral("Varnek"));
    connect(&icon_, &QSystemTrayIcon::activated, this, &Tray::iconActivated);
}

void Tray::ShowIcon() {
    icon_.show();
}

bool Tray::isAvailable() const {
    return assumedAvailable_.value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

// On X11 a double click on the icon arrives as Trigger for its first press
// and DoubleClick for its second. DoubleClick is dropped, so a double click
// toggles the window once instead of hiding it and bringing it straight back.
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
    if (const auto value = notifyValue(reason))
        emit Notify(*value);
}

} // namespace varnek
