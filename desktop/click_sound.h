#ifndef VARNEK_DESKTOP_CLICK_SOUND_H
#define VARNEK_DESKTOP_CLICK_SOUND_H

#include <string>

struct ca_context;

namespace varnek {

// The key click, played through libcanberra, the desktop's library for
// event sounds. play() starts the click and returns at once; a click still
// playing is cut short by the next one. Anything but a regular file that
// plays gives the desktop's beep instead, and nothing is ever reported.
class ClickSound {
public:
    ClickSound();
    ~ClickSound();
    ClickSound(const ClickSound&) = delete;
    ClickSound& operator=(const ClickSound&) = delete;

    // The path is the system's bytes; an empty one names no file.
    void play(const std::string& wavFile);

private:
    bool start(int soundFile);
    int startOnce(int soundFile);

    ca_context* context_ = nullptr;
};

} // namespace varnek

#endif
