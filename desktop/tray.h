#ifndef VARNEK_DESKTOP_TRAY_H
#define VARNEK_DESKTOP_TRAY_H

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <optional>

class QMenu;

namespace varnek {

// The calculator's icon in the system tray. It shows the icon and its
// tooltip, offers the main window's tray menu to the tray, and reports what
// the user did to the icon as one number through Notify: LeftClick toggles
// the window, RightClick asks for the tray menu.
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

    // The menu the tray shows for the icon. A StatusNotifierItem host (the
    // panels of Xfce, LXQt and Plasma) shows it itself on a right click and
    // sends the chosen item back; on an XEmbed tray Qt pops it up on the
    // right click, before the RightClick is raised.
    void setMenu(QMenu* menu);
    QMenu* menu() const { return icon_.contextMenu(); }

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
    bool isSecondClick(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon icon_;
    QElapsedTimer sinceFirstClick_; // invalid when no click waits for its second
    std::optional<bool> assumedAvailable_;
};

} // namespace varnek

#endif
