#include "core/file_replace.h"

#include "core/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace varnek {
namespace {

// A new file is named path + ".tmp-" and six letters or digits (mkstemp's
// XXXXXX). The telling part keeps the cleaning from ever taking a user's own
// "Varnek.ini.backup" for one of ours.
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kRandomPartLength = 6;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the close reports a failed write.
    bool closeNow() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

mode_t defaultFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isLeftOverName(std::string_view name, std::string_view fileName) {
    const std::size_t prefix = fileName.size() + kTemporaryInfix.size();
    if (name.size() != prefix + kRandomPartLength || name.substr(0, fileName.size()) != fileName ||
        name.substr(fileName.size(), kTemporaryInfix.size()) != kTemporaryInfix)
        return false;
    for (char c : name.substr(prefix)) {
        if (!isLetterOrDigit(c))
            return false;
    }
    return true;
}

// Removes what replaces killed half-way left beside path. Names are looked
// at without following them: a link of such a name is not ours.
void removeLeftOvers(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    const int folderFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        struct stat info;
        if (isLeftOverName(entry->d_name, fileName) &&
            ::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlinkat(folderFd, entry->d_name, 0);
    }
    ::closedir(listing);
}

} // namespace

void replaceFile(const std::string& path, std::string_view text, const struct stat* old) {
    removeLeftOvers(path);
    std::string temporary =
        path + std::string(kTemporaryInfix) + std::string(kRandomPartLength, 'X');
    FileDescriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0)
        return;
    if (old) {
        (void)::fchown(file.get(), old->st_uid, old->st_gid);
        ::fchmod(file.get(), old->st_mode & 07777);
    } else {
        ::fchmod(file.get(), defaultFileMode());
    }
    const bool written = writeAll(file.get(), text) && ::fsync(file.get()) == 0 && file.closeNow();
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0)
        ::unlink(temporary.c_str());
}

} // namespace varnek
