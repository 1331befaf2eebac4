#ifndef VARNEK_CORE_FILE_REPLACE_H
#define VARNEK_CORE_FILE_REPLACE_H

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace varnek {

// Replaces the file at path by one that holds text, whole or not at all: the
// text goes to a new file beside it, named path + ".tmp-XXXXXX" (six letters
// or digits), which is renamed over path once it is written and flushed. The
// new file takes the old one's mode and owner where there is an old one
// (old), the default mode for new files otherwise. A replace cut short by a
// kill leaves its new file behind; each replace first removes those that
// earlier ones left: regular files of the running user with such a name.
// A replace that fails leaves the old file and no new one.
void replaceFile(const std::string& path, std::string_view text, const struct stat* old);

} // namespace varnek

#endif
