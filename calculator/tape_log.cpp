#include "calculator/tape_log.h"

namespace varnek {

TapeLog::~TapeLog() { close(); }

bool TapeLog::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "ab");
    return file_ != nullptr;
}

void TapeLog::close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

bool TapeLog::print(const std::u16string& text) {
    (void)text;
    return false;
}

} // namespace varnek
