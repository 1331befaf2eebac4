#ifndef VARNEK_CORE_PROFILE_H
#define VARNEK_CORE_PROFILE_H

#include <cstddef>
#include <string>
#include <vector>

namespace varnek {

// Profile (INI) files: named sections of key=value lines, read and written
// by the rules of core/ini_text.h. Texts are 8-bit (UTF-8 here); a file that
// begins with a UTF-16 byte-order mark is read as UTF-16 and written back so.
// No call reports a failure: what can't be read reads as empty, and a write
// the system refuses is lost.
//
// The file's name is looked at before it is used (core/beside_file.h): a
// link that isn't the running user's own, or that leads nowhere, reads as no
// file and takes no write; so does anything but a regular file, which is
// never opened where opening could block.

// The longest value a read delivers; longer values are cut.
constexpr std::size_t kProfileValueMax = 254;

// The value of key in section; empty when the file, the section or the key
// is missing or can't be read.
std::string readProfileString(const std::string& path, const std::string& section,
                              const std::string& key);

struct ProfileEntry {
    std::string section;
    std::string key;
    std::string value;
};

// Sets each entry in turn, creating the file, the section or the key where
// missing, and changes nothing else of the file's bytes. The file is
// replaced once for all of them (core/file_replace.h), so that it holds
// either all of them or none. A followed link stays: the file it leads to is
// replaced. Nothing is written when the existing file can't be both read
// and written, or when the folder takes no new file.
void writeProfileStrings(const std::string& path, const std::vector<ProfileEntry>& entries);

void writeProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

} // namespace varnek

#endif
