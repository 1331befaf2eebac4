#include "desktop/click_sound.h"

#include "core/beside_file.h"
#include "core/file_io.h"

#include <QApplication>

#include <canberra.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

namespace varnek {

namespace {

// Every click is played under this id, so that the next one can stop it.
constexpr std::uint32_t ClickId = 1;

// The sound file opened for reading, or -1 when it is no regular file. The
// name is looked at before it is opened, and opened without blocking: a FIFO
// or a device opened for reading can keep the key waiting for ever.
int openSoundFile(const std::string& path) {
    if (path.empty())
        return -1;
    const BesideFile file = checkBesideFile(path);
    return file.kind == BesideFileKind::Regular ? openRegularFile(file.path, O_RDONLY) : -1;
}

ca_context* newContext() {
    ca_context* context = nullptr;
    return ca_context_create(&context) == CA_SUCCESS ? context : nullptr;
}

} // namespace

ClickSound::ClickSound() : context_(newContext()) {}

ClickSound::~ClickSound() {
    if (context_)
        ca_context_destroy(context_);
}

void ClickSound::play(const std::string& wavFile) {
    const int soundFile = openSoundFile(wavFile);
    if (soundFile < 0 || !start(soundFile))
        QApplication::beep();
    if (soundFile >= 0)
        ::close(soundFile);
}

bool ClickSound::start(int soundFile) {
    int result = startOnce(soundFile);
    // A context whose sound server went away stays unusable: one made
    // afresh reaches the server once it is back.
    if (result == CA_ERROR_STATE || result == CA_ERROR_DISCONNECTED) {
        ca_context_destroy(context_);
        context_ = newContext();
        result = startOnce(soundFile);
    }
    return result == CA_SUCCESS;
}

int ClickSound::startOnce(int soundFile) {
    if (!context_)
        return CA_ERROR_NOTAVAILABLE;
    // libcanberra opens the file by its name before the call returns. The
    // descriptor's name stands for the very file looked at above, and reads
    // the same whatever bytes the folder's name is made of.
    const std::string name = "/proc/self/fd/" + std::to_string(soundFile);
    ca_context_cancel(context_, ClickId);
    return ca_context_play(context_, ClickId, CA_PROP_MEDIA_FILENAME, name.c_str(),
                           CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
}

} // namespace varnek
