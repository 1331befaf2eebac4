#include "assets/picture.h"

#include <QImageReader>

namespace varnek {

QPixmap loadPicture(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48})
        icon.addPixmap(loadPicture(QStringLiteral(":/assets/icon_%1.png").arg(size)));
    return icon;
}

QCursor handCursor() {
    return QCursor(loadPicture(QStringLiteral(":/assets/hand_cursor.png")), 12, 1);
}

} // namespace varnek
