#ifndef VARNEK_CORE_BESIDE_FILE_H
#define VARNEK_CORE_BESIDE_FILE_H

// The files beside the program (Varnek.ini, Varnek.log, clic.wav) are named
// by a folder that other users or programs may share. Before anything is
// read or written through such a name, it is looked at without following it
// and without opening it, since opening a FIFO or a device can block.

#include <string>

namespace varnek {

enum class BesideFileKind {
    Missing,     // nothing of that name
    Regular,     // a regular file, or a link to one that may be followed
    NotRegular,  // a FIFO, a device, a folder, a socket, or a link to one
    RefusedLink, // a link that is not ours, or that points nowhere
};

struct BesideFile {
    BesideFileKind kind = BesideFileKind::Missing;
    // The path to read or write through: the name itself, or the file a
    // followed link leads to.
    std::string path;
};

// A link is followed only when the user running the program owns it and
// the file it leads to exists; any other link is refused.
BesideFile checkBesideFile(const std::string& path);

} // namespace varnek

#endif
