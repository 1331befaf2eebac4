#ifndef VARNEK_CORE_TAPE_LOG_H
#define VARNEK_CORE_TAPE_LOG_H

#include <string>

namespace varnek {

// What came of opening the tape.
enum class TapeOpening {
    Opened,
    Failed,      // the system refused it; errno says why
    NotRegular,  // a FIFO, a device, a folder: never a tape
    RefusedLink, // a link that is not ours, or that points nowhere
};

// The paper tape, Varnek.log: one line per item, appended across runs.
//
// The name lies in the program's folder, which others may share, so it is
// looked at before it is opened (core/beside_file.h): only a regular file,
// or our own link to one, becomes the tape. A missing tape is created
// without following anything that appears under its name meanwhile, and no
// open can wait on a FIFO or a device.
class TapeLog {
public:
    TapeLog() = default;
    ~TapeLog();
    TapeLog(const TapeLog&) = delete;
    TapeLog& operator=(const TapeLog&) = delete;

    // Opens the file for appending, creating it when missing. Anything but
    // Opened leaves the tape closed: it then prints nothing.
    TapeOpening open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Writes the text in the system's 8-bit encoding (UTF-8 here), then
    // CR LF, and hands it to the operating system before returning. A line
    // reaches the file whole or not at all: when it can't be written whole
    // (a full disk), the file is cut back to where the line began, so that
    // a later line never joins a fragment. False when it was not written.
    bool print(const std::u16string& text);

private:
    int fd_ = -1;
};

} // namespace varnek

#endif
