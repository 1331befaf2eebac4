#ifndef VARNEK_CORE_FILE_IO_H
#define VARNEK_CORE_FILE_IO_H

// Reading and writing the files beside the program by their descriptors.

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace varnek {

// Opens a name that checkBesideFile (core/beside_file.h) found to be a
// regular file, with the open flags given. The name may have changed since
// it was looked at: no link put in its place is followed, no FIFO or device
// makes the open wait, and what turns out to be no regular file is closed
// again. The descriptor, or -1; info, where given, gets the file's status.
int openRegularFile(const std::string& path, int flags, struct stat* info = nullptr);

// Reads from fd to its end; false on a read error.
bool readAll(int fd, std::string& bytes);

// Writes all of bytes, going on after a short write or an interruption;
// false when the system takes no more.
bool writeAll(int fd, std::string_view bytes);

} // namespace varnek

#endif
