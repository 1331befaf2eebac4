#include "core/tape_log.h"

#include "core/beside_file.h"
#include "core/file_io.h"
#include "core/utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnek {
namespace {

// Never through a link, and never waiting for a reader: a name that turned
// into a link or a FIFO after it was looked at fails or is caught below.
constexpr int kAppendFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

int openForAppending(const BesideFile& file) {
    if (file.kind == BesideFileKind::Missing)
        return ::open(file.path.c_str(), kAppendFlags | O_CREAT | O_EXCL, 0666);
    return ::open(file.path.c_str(), kAppendFlags);
}

bool isRegularFile(int fd) {
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

TapeLog::~TapeLog() {
    close();
}

TapeOpening TapeLog::open(const std::string& path) {
    close();
    const BesideFile file = checkBesideFile(path);
    if (file.kind == BesideFileKind::NotRegular)
        return TapeOpening::NotRegular;
    if (file.kind == BesideFileKind::RefusedLink)
        return TapeOpening::RefusedLink;
    const int fd = openForAppending(file);
    if (fd < 0)
        return TapeOpening::Failed;
    if (!isRegularFile(fd)) {
        ::close(fd);
        return TapeOpening::NotRegular;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    fd_ = fd;
    return TapeOpening::Opened;
}

void TapeLog::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool TapeLog::print(const std::u16string& text) {
    if (fd_ < 0)
        return false;
    const std::string line = toUtf8(text) + "\r\n";
    struct stat before;
    if (::fstat(fd_, &before) != 0)
        return false;
    if (writeAll(fd_, line))
        return true;
    // A tape that can't lose the fragment takes no more lines, which would
    // read on from it.
    if (::ftruncate(fd_, before.st_size) != 0)
        close();
    return false;
}

} // namespace varnek
