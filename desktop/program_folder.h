#ifndef VARNEK_DESKTOP_PROGRAM_FOLDER_H
#define VARNEK_DESKTOP_PROGRAM_FOLDER_H

// The tape log, the settings file and the click sound live beside the
// program, in the folder that holds the program file.

#include <QString>

namespace varnek {

// The folder of the running program, without a final separator.
QString programFolder();

// The file of that name in the given folder.
QString besideProgram(const QString& folder, const QString& fileName);

} // namespace varnek

#endif
