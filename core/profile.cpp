#include "core/profile.h"

// SimpleIni is used header-only, with its 8-bit class alone.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace varnek {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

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

bool readAll(int fd, std::string& text) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Reads a regular file whole. O_NONBLOCK keeps a FIFO of that name from
// holding up the caller; it has no effect on a regular file.
bool readRegularFile(const std::string& path, int flags, std::string& text, struct stat& info) {
    FileDescriptor file(::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return readAll(file.get(), text);
}

bool loadIni(CSimpleIniA& ini, const std::string& text) {
    ini.SetMultiKey(true); // every entry of the file is kept; the first one is read
    ini.SetSpaces(false);  // key=value
    return ini.LoadData(text.data(), text.size()) >= 0;
}

// The text as the INI parser sees it: after a byte-order mark, up to a NUL.
std::string_view parsedPart(std::string_view text) {
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        text.remove_prefix(kUtf8Bom.size());
    return text.substr(0, text.find('\0'));
}

enum class LineKind { Blank, Comment, Structure, Other };

LineKind kindOf(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return LineKind::Blank;
    line.remove_prefix(start);
    if (line.front() == ';' || line.front() == '#')
        return LineKind::Comment;
    if (line.front() == '[')
        return line.find(']') != std::string_view::npos ? LineKind::Structure : LineKind::Other;
    const std::size_t equals = line.find('=');
    return equals != std::string_view::npos && equals > 0 ? LineKind::Structure : LineKind::Other;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        const std::size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        text.remove_prefix(next);
    }
    return lines;
}

// The INI parser keeps a comment with the section or entry that follows it,
// and a comment block that opens the file; it drops comments that nothing
// follows. Those are the comments after the file's last section or entry,
// returned here to be put back at the end of the rewritten file.
std::string trailingComments(std::string_view text) {
    const std::vector<std::string_view> lines = splitLines(parsedPart(text));
    std::size_t tail = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (kindOf(lines[i]) == LineKind::Structure)
            tail = i + 1;
    }
    if (tail == 0) {
        // No section or entry: the parser kept the opening comment block.
        while (tail < lines.size() && !lines[tail].empty() &&
               (lines[tail].front() == ';' || lines[tail].front() == '#'))
            ++tail;
    }
    std::string comments;
    for (std::size_t i = tail; i < lines.size(); ++i) {
        if (kindOf(lines[i]) == LineKind::Comment) {
            comments.append(lines[i]);
            comments.push_back('\n');
        }
    }
    return comments;
}

// A link named as the settings file is followed, so that its target is
// replaced and the link stays.
std::string resolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

mode_t defaultFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes text to a new file beside target and renames it over target.
void replaceFile(const std::string& target, const std::string& text, const struct stat* old) {
    std::string temporary = target + ".XXXXXX";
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
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0)
        ::unlink(temporary.c_str());
}

} // namespace

std::string readProfileString(const std::string& path, const std::string& section,
                              const std::string& key) {
    std::string text;
    struct stat info;
    CSimpleIniA ini;
    if (!readRegularFile(path, O_RDONLY, text, info) || !loadIni(ini, text))
        return {};
    std::string value = ini.GetValue(section.c_str(), key.c_str(), "");
    if (value.size() > kProfileValueMax) {
        std::size_t cut = kProfileValueMax;
        while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
            --cut; // no UTF-8 sequence is split
        value.resize(cut);
    }
    return value;
}

void writeProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    const std::string target = resolvedPath(path);
    std::string text;
    struct stat info;
    const bool exists = ::lstat(target.c_str(), &info) == 0;
    // An existing file is rewritten only when the system lets us read and
    // write it: a read-only file stays as it is, and an unreadable one is
    // not replaced by one that lost the user's entries.
    if (exists && !readRegularFile(target, O_RDWR, text, info))
        return;

    CSimpleIniA ini;
    if (!loadIni(ini, text))
        return;
    if (ini.SetValue(section.c_str(), key.c_str(), value.c_str(), nullptr, true) < 0)
        return;
    std::string output;
    if (ini.Save(output, true) < 0)
        return;
    output += trailingComments(text);
    replaceFile(target, output, exists ? &info : nullptr);
}

} // namespace varnek
