#ifndef VARNEK_DESKTOP_TRAY_H
#define VARNEK_DESKTOP_TRAY_H

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <optional>

namespace varnek {

// The calculator's icon in the system tray. It shows the icon and its
// tooltip, and reports what the user did to it as one number through
// Notify: LeftClick toggles the window, RightClick asks for the tray menu.
// It has no menu of its own; the main window pops up its own one.
class Tray : public QObject {
    Q_OBJECT

public:
    static constexpr qint32 LeftClick = 1;
    static constexpr qint32 RightClick = 2;

    explicit Tray(QObject* parent = nullptr);

    QString tooltip() const { return icon_.toolTip(); }
    QIcon icon() const { return icon_.icon(); }

    // Puts the icon into the tray, where it stays until the Tray goes.
    void ShowIcon();

    // Whether the desktop has a tray to show the icon in. Desktops that
    // cannot tell (the tests' offscreen one) may be assumed to have one.
    bool isAvailable() const;
    void assumeAvailable(bool available) { assumedAvailable_ = available; }

    // The value Notify carries for an activation, or nothing for the
    // activations that should do nothing.
    static std::optional<qint32> notifyValue(QSystemTrayIcon::ActivationReason reason);

signals:
    void Notify(qint32 value);

private:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon icon_;
    std::optional<bool> assumedAvailable_;
};

} // namespace varnek

#endif
