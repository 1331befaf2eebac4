#include "core/tape_log.h"

#include "core/utf8.h"

namespace varnek {

TapeLog::~TapeLog() {
    close();
}

bool TapeLog::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "ab");
    // Unbuffered: each line goes to the system in one write, and a line that
    // failed is not left in a buffer to come out later.
    if (file_)
        std::setvbuf(file_, nullptr, _IONBF, 0);
    return file_ != nullptr;
}

void TapeLog::close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

bool TapeLog::print(const std::u16string& text) {
    if (!file_)
        return false;
    const std::string line = toUtf8(text) + "\r\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size();
    const bool flushed = std::fflush(file_) == 0;
    if (!written || !flushed) {
        std::clearerr(file_);
        return false;
    }
    return true;
}

} // namespace varnek
