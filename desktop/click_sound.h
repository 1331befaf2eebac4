#ifndef VARNEK_DESKTOP_CLICK_SOUND_H
#define VARNEK_DESKTOP_CLICK_SOUND_H

#include <QSoundEffect>
#include <QString>

#include <memory>
#include <string>

namespace varnek {

// The key click. play() starts the sound and returns at once; a click still
// playing is cut short by the next one. A file that is missing, empty or no
// WAV gives the desktop's beep instead, and nothing is ever reported.
class ClickSound {
public:
    ClickSound();
    ~ClickSound();
    ClickSound(const ClickSound&) = delete;
    ClickSound& operator=(const ClickSound&) = delete;

    // The path is the system's bytes; an empty one names no file.
    void play(const std::string& wavFile);

    // Null before the first click, then as the sound file last loaded.
    QSoundEffect::Status status() const;

private:
    void load(const QString& wavPath);

    std::unique_ptr<QSoundEffect> effect_;
    QString effectPath_;
    int loads_ = 0;
};

} // namespace varnek

#endif
