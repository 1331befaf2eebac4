#ifndef VARNEK_DESKTOP_PROGRAM_FOLDER_H
#define VARNEK_DESKTOP_PROGRAM_FOLDER_H

// The tape log, the settings file and the click sound live beside the
// program, in the folder that holds the program file. Paths are kept as the
// system's bytes: a folder name need not be valid text in any encoding.

#include <optional>
#include <string>

namespace varnek {

// The folder of the running program file, taken from the system's own link
// to it; nothing when the system can't tell.
std::optional<std::string> programFolder();

// The folder of a program file's path: everything before its last
// separator. Nothing when the path holds no folder.
std::optional<std::string> folderOf(const std::string& programFile);

// The file of that name in the given folder.
std::string besideProgram(const std::string& folder, const char* fileName);

} // namespace varnek

#endif
