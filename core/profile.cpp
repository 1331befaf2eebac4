#include "core/profile.h"

#include "core/beside_file.h"
#include "core/file_io.h"
#include "core/file_replace.h"
#include "core/ini_text.h"
#include "core/text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnek {
namespace {

// Reads a regular file whole (core/file_io.h says how it is opened).
bool readRegularFile(const std::string& path, int flags, std::string& bytes, struct stat& info) {
    const int fd = openRegularFile(path, flags, &info);
    if (fd < 0)
        return false;
    const bool read = readAll(fd, bytes);
    ::close(fd);
    return read;
}

// No UTF-8 sequence is split by the cut.
std::string cutToValueMax(std::string value) {
    if (value.size() > kProfileValueMax) {
        std::size_t cut = kProfileValueMax;
        while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
            --cut;
        value.resize(cut);
    }
    return value;
}

} // namespace

std::string readProfileString(const std::string& path, const std::string& section,
                              const std::string& key) {
    const BesideFile file = checkBesideFile(path);
    std::string bytes;
    struct stat info;
    if (file.kind != BesideFileKind::Regular || !readRegularFile(file.path, O_RDONLY, bytes, info))
        return {};
    return cutToValueMax(findIniValue(decodeFileText(bytes).text, section, key).value_or(""));
}

void writeProfileStrings(const std::string& path, const std::vector<ProfileEntry>& entries) {
    const BesideFile file = checkBesideFile(path);
    if (file.kind != BesideFileKind::Regular && file.kind != BesideFileKind::Missing)
        return;
    const bool exists = file.kind == BesideFileKind::Regular;
    std::string bytes;
    struct stat info;
    // An existing file is rewritten only when the system lets us read and
    // write it: a read-only file stays as it is, and an unreadable one is
    // not replaced by one that lost the user's entries.
    if (exists && !readRegularFile(file.path, O_RDWR, bytes, info))
        return;
    FileText text = decodeFileText(bytes);
    for (const ProfileEntry& entry : entries)
        setIniValue(text.text, entry.section, entry.key, entry.value);
    replaceFile(file.path, encodeFileText(text), exists ? &info : nullptr);
}

void writeProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    writeProfileStrings(path, {{section, key, value}});
}

} // namespace varnek
