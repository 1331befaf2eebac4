#ifndef VARNEK_CORE_TAPE_LOG_H
#define VARNEK_CORE_TAPE_LOG_H

#include <cstdio>
#include <string>

namespace varnek {

// The paper tape, Varnek.log: one line per item, appended across runs.
class TapeLog {
public:
    TapeLog() = default;
    ~TapeLog();
    TapeLog(const TapeLog&) = delete;
    TapeLog& operator=(const TapeLog&) = delete;

    // Opens the file for appending, creating it when missing. False when
    // the file can't be opened; the tape then prints nothing.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // Writes the text in the system's 8-bit encoding (UTF-8 here), then
    // CR LF, and hands it to the operating system before returning.
    // False when the line could not be written.
    bool print(const std::u16string& text);

private:
    std::FILE* file_ = nullptr;
};

} // namespace varnek

#endif
