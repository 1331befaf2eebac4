// The main window's two states, the tray icon and the tray menu.
//
// EtatNormal: on the screen, the check mark of "Calculatrice..." set, Timer1
// recording the position. EtatReduit: minimized and hidden, only the tray
// icon left, the check mark cleared, Timer1 off. The handlers below move the
// window between the two; the About box and the tray menu wait in nested
// event loops, inside which the same handlers run again.

#include "desktop/main_window.h"

#include "about/apropos.h"
#include "core/settings.h"
#include "desktop/tray.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QTimer>

namespace varnek {

void Varnek::createTray() {
    Tray1 = new Tray(this);
    Tray1->setMenu(mnTray);
    connect(Tray1, &Tray::Notify, this, &Varnek::Tray1_Notify);
}

void Varnek::Timer1_Timer() {
    if (unloaded_ || windowMinimized())
        return;
    PosHaut = positionFromTwips(windowTop());
    PosGauche = positionFromTwips(windowLeft());
}

void Varnek::Form_Resize() {
    if (!windowMinimized())
        return;
    hideInTray();
}

void Varnek::Tray1_Notify(qint32 value) {
    if (unloaded_)
        return;
    if (value != 1) {
        popUpTrayMenu();
        return;
    }
    if (windowMinimized()) {
        setWindowMinimized(false);
        mTray[0]->setChecked(true);
        Apropos::unloadIfOpen();
        showWindow();
        Timer1->start();
    } else {
        mTray[0]->setChecked(false);
        setWindowMinimized(true);
    }
}

void Varnek::mTray_Click(std::int16_t index) {
    if (unloaded_)
        return;
    if (index == 0) {
        if (windowMinimized()) {
            restoreWindow();
        } else {
            mTray[0]->setChecked(false);
            setWindowMinimized(true);
            Timer1->stop();
        }
    } else if (index == 2) {
        quitProgram();
        return;
    } else if (index == 4) {
        // Over an open About box the shown window stays where it is: the
        // box is only raised again.
        if (!windowMinimized() && !Apropos::isOpen())
            restoreWindow();
        Apropos::showModal(this);
        // "Quitter" may have been chosen while the About box was open.
        if (unloaded_)
            return;
    } else {
        return;
    }
    // The state may have changed while the About box was open.
    if (windowMinimized())
        hideInTray();
}

void Varnek::Form_MouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
    (void)shift;
    (void)x;
    (void)y;
    if (button == 2 && !unloaded_)
        popUpTrayMenu();
}

void Varnek::showAbout() {
    Apropos::showModal(this);
}

// Going to the tray, the window is withdrawn at once rather than minimized
// by the window manager first: on X11 a window the program minimized itself
// comes back minimized when shown again, and the window manager's late
// reports about a hidden window would undo the state. So the state of a
// hidden window is kept here, and only a shown window's state is taken from
// the window system (windowStateChanged). Without a tray, minimizing is left
// to the window manager, and the window stays in the taskbar.
void Varnek::setWindowMinimized(bool minimized) {
    if (minimized && Tray1->isAvailable()) {
        minimized_ = true;
        Form_Resize();
        return;
    }
    minimized_ = minimized;
    if (minimized != isMinimized())
        setWindowState(windowState() ^ Qt::WindowMinimized);
}

void Varnek::windowStateChanged() {
    if (!isVisible())
        return;
    const bool wasMinimized = minimized_;
    // The About box keeps the user away from the window; a window manager
    // that minimizes it anyway, by itself or with the box, gets it back.
    if (!wasMinimized && isMinimized() && Apropos::isOpen()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        return;
    }
    minimized_ = isMinimized();
    // Restored from the taskbar, where the window stays without a tray.
    if (wasMinimized && !minimized_) {
        mTray[0]->setChecked(true);
        Timer1->start();
    }
    Form_Resize();
}

// Timer off, check mark cleared, window hidden: only the tray icon is left.
// Without a tray nothing could bring a hidden window back, so it stays
// minimized in the taskbar instead.
void Varnek::hideInTray() {
    Timer1->stop();
    mTray[0]->setChecked(false);
    if (Tray1->isAvailable())
        hide();
}

// A window shown over its own About box would be blocked by it, and the
// box hidden behind it: the box closes first, as at the tray restore.
void Varnek::restoreWindow() {
    setWindowMinimized(false);
    mTray[0]->setChecked(true);
    Apropos::unloadIfOpen();
    showWindow();
    Timer1->start();
}

void Varnek::showWindow() {
    show();
    raise();
    activateWindow();
}

// The menu waits at the mouse pointer in a nested event loop; the chosen
// item runs mTray_Click. A request while it is open is dropped: a second
// one, or the right click on an XEmbed tray icon, for which the tray has
// already popped the menu up.
void Varnek::popUpTrayMenu() {
    if (mnTray->isVisible())
        return;
    mnTray->exec(QCursor::pos());
}

// Closing a hidden window would not end the program by itself, and the
// About box must not outlive the window: both go, then the program ends.
void Varnek::quitProgram() {
    Apropos::unloadIfOpen();
    close();
    QCoreApplication::quit();
}

} // namespace varnek
