#ifndef VARNEK_ABOUT_SECOND_CLICK_GUARD_H
#define VARNEK_ABOUT_SECOND_CLICK_GUARD_H

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

class QMouseEvent;
class QWindow;

namespace varnek {

// A button that closes its window on a click leaves the second click of a
// double click begun on it to whatever lay beneath the window. The guard,
// armed with the first click's press, swallows that second click: its
// press, the double-click event and its release, wherever they go in the
// program. It goes away at the first press that is no such second click.
// A second click is one that the toolkit would count as the other half of a
// double click: the same button, pressed within the double-click interval
// and distance of the first press.
class SecondClickGuard : public QObject {
    Q_OBJECT

public:
    static void arm(const QMouseEvent& firstPress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SecondClickGuard(const QMouseEvent& firstPress);

    bool isSecondClick(const QMouseEvent& press) const;
    void disarm();

    QList<QPointer<QWindow>> windows_;
    Qt::MouseButton button_;
    QPointF position_; // on the screen
    quint64 timestamp_;
    bool swallowing_ = false;
};

} // namespace varnek

#endif
