#ifndef VARNEK_CORE_PROFILE_H
#define VARNEK_CORE_PROFILE_H

#include <cstddef>
#include <string>

namespace varnek {

// Profile (INI) files: named sections of key=value lines. Section and key
// names match in any case; blanks around a value are not part of it. Texts
// are 8-bit (UTF-8 here). No call reports a failure: what can't be read reads
// as empty, and a write the system refuses is lost.

// The longest value a read delivers; longer values are cut.
constexpr std::size_t kProfileValueMax = 254;

// The value of key in section; empty when the file, the section or the key
// is missing or can't be read. Where a key is written twice, the first one
// counts, as where a section is written twice.
std::string readProfileString(const std::string& path, const std::string& section,
                              const std::string& key);

// Sets key in section to value, creating the file, the section or the key
// where missing; every other line that the file held as a comment, a section
// or an entry is kept. The file is replaced whole through a temporary file
// beside it, so it is never left half-written. Nothing is written when the
// existing file can't be both read and written, or when the folder takes no
// new file.
void writeProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

} // namespace varnek

#endif
