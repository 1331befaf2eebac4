#ifndef VARNEK_TESTS_DESKTOP_WINDOW_FIXTURE_H
#define VARNEK_TESTS_DESKTOP_WINDOW_FIXTURE_H

// A shown, active main window with its own temporary program folder, and
// the ways a user reaches it: typed keys and clicks, delivered through the
// window system as on a desktop.

#include "desktop/main_window.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace varnek::test {

class WindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the shipped click sound into the program folder.
    void placeClickSound();
    // Writes bytes as the program folder's clic.wav.
    void writeClickSound(const QByteArray& bytes);

    // Creates, shows and activates the window; SetUp does it once.
    void openWindow();

    // One typed character with its key, as the keyboard sends it.
    void typeKey(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {},
                 bool autoRepeat = false);
    // Each character of text typed in turn.
    void typeText(const QString& text);
    void clickKey(int keyIndex, Qt::MouseButton button = Qt::LeftButton);
    // The centre of a key box, in the window's coordinates.
    QPoint keyCentre(int keyIndex) const;

    QString display() const;
    QStringList tapeLines() const;

    QTemporaryDir folder;
    std::unique_ptr<Varnek> window;
};

} // namespace varnek::test

#endif
