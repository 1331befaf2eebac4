#include "calculator/picture.h"

#include <QImageReader>

namespace varnek {

QPixmap loadPicture(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    // A failed read gives a null image and so a null pixmap, with no error reported.
    return QPixmap::fromImage(reader.read());
}

} // namespace varnek
