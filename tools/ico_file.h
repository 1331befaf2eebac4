#ifndef VARNEK_TOOLS_ICO_FILE_H
#define VARNEK_TOOLS_ICO_FILE_H

#include <QImage>
#include <QList>
#include <QString>

namespace varnek::tools {

// Writes a Windows icon file holding `images` in the given order, each as a
// 24-bit bitmap with a 1-bit transparency mask (alpha below 128 is
// transparent). Images must be at most 256 pixels square. Returns false when
// the file cannot be written.
bool writeIcoFile(const QString& path, const QList<QImage>& images);

} // namespace varnek::tools

#endif
