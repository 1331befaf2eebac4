#include "about/second_click_guard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWindow>

#include <cmath>

namespace varnek {

void SecondClickGuard::arm(const QMouseEvent& firstPress) {
    new SecondClickGuard(firstPress);
}

// The guard watches each window of the program, child windows included,
// rather than the program as a whole: the box may have been opened from
// inside a filter on the whole program (the main window's key preview, on
// F1), and a filter added to the program while that one runs makes Qt run
// that one again for the same event.
SecondClickGuard::SecondClickGuard(const QMouseEvent& firstPress)
    : QObject(qApp), button_(firstPress.button()), position_(firstPress.globalPosition()),
      timestamp_(firstPress.timestamp()) {
    for (QWindow* window : QGuiApplication::allWindows()) {
        window->installEventFilter(this);
        windows_.append(window);
    }
}

// A window gets the mouse events before its widgets: a press swallowed there
// reaches no widget.
bool SecondClickGuard::eventFilter(QObject* watched, QEvent* event) {
    (void)watched;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (swallowing_)
            return true;
        if (isSecondClick(static_cast<const QMouseEvent&>(*event))) {
            swallowing_ = true;
            return true;
        }
        disarm();
        return false;
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return swallowing_;
    case QEvent::MouseButtonRelease:
        if (!swallowing_)
            return false;
        if (static_cast<const QMouseEvent&>(*event).button() == button_)
            disarm();
        return true;
    default:
        return false;
    }
}

// Times are the window system's event times, so that a press that waited in
// the queue while the program was busy is judged by when the user made it.
bool SecondClickGuard::isSecondClick(const QMouseEvent& press) const {
    const QStyleHints* hints = QGuiApplication::styleHints();
    const QPointF moved = press.globalPosition() - position_;
    return press.button() == button_ && press.timestamp() >= timestamp_ &&
           press.timestamp() - timestamp_ <
               static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
           std::abs(moved.x()) <= hints->mouseDoubleClickDistance() &&
           std::abs(moved.y()) <= hints->mouseDoubleClickDistance();
}

void SecondClickGuard::disarm() {
    for (const QPointer<QWindow>& window : windows_)
        if (window)
            window->removeEventFilter(this);
    windows_.clear();
    deleteLater();
}

} // namespace varnek
