#ifndef VARNEK_CALCULATOR_PICTURE_H
#define VARNEK_CALCULATOR_PICTURE_H

#include <QPixmap>
#include <QString>

namespace varnek {

// One of the program's PNG pictures. Read as PNG straight away: Qt would
// otherwise load every image plugin it has to ask whether one of them reads
// PNG better, which costs the program a good part of its start.
QPixmap loadPicture(const QString& path);

} // namespace varnek

#endif
