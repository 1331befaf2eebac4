#include "desktop/key_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace varnek {

KeyBox::KeyBox(std::int16_t keyIndex, const QPixmap& cap, QWidget* parent)
    : QWidget(parent), keyIndex_(keyIndex), cap_(cap) {
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void KeyBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(rect(), cap_);
}

// A click is a left press and release on the same box, as on a button.
void KeyBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

void KeyBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    if (rect().contains(event->position().toPoint()))
        emit clicked(keyIndex_);
}

} // namespace varnek
