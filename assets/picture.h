#ifndef VARNEK_ASSETS_PICTURE_H
#define VARNEK_ASSETS_PICTURE_H

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace varnek {

// One of the program's PNG pictures. Read as PNG straight away: Qt would
// otherwise load every image plugin it has to ask whether one of them reads
// PNG better, which costs the program a good part of its start.
QPixmap loadPicture(const QString& path);

// The window icon of both windows, in its four sizes.
QIcon programIcon();

// The hand over the key boxes and the About box's OK button, pointing with
// the tip of its finger.
QCursor handCursor();

} // namespace varnek

#endif
