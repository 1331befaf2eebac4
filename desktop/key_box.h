#ifndef VARNEK_DESKTOP_KEY_BOX_H
#define VARNEK_DESKTOP_KEY_BOX_H

#include <QPixmap>
#include <QWidget>

#include <cstdint>

namespace varnek {

// One key of the face: shows the key-cap picture and reports its key index
// when clicked with the left button. It computes nothing.
class KeyBox : public QWidget {
    Q_OBJECT

public:
    KeyBox(std::int16_t keyIndex, const QPixmap& cap, QWidget* parent);

    std::int16_t keyIndex() const { return keyIndex_; }

signals:
    void clicked(std::int16_t keyIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::int16_t keyIndex_;
    QPixmap cap_;
    bool pressed_ = false;
};

} // namespace varnek

#endif
