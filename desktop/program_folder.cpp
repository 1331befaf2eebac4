#include "desktop/program_folder.h"

#include <QCoreApplication>

namespace varnek {

QString programFolder() {
    return QCoreApplication::applicationDirPath();
}

QString besideProgram(const QString& folder, const QString& fileName) {
    return folder + QLatin1Char('/') + fileName;
}

} // namespace varnek
