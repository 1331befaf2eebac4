#include "tests/desktop/window_fixture.h"

#include "desktop/key_box.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace varnek::test {

void WindowTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    openWindow();
}

void WindowTest::TearDown() {
    window.reset();
}

void WindowTest::placeClickSound() {
    QFile::remove(folder.filePath(QStringLiteral("clic.wav")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEK_CLICK_SOUND_FILE),
                            folder.filePath(QStringLiteral("clic.wav"))));
}

void WindowTest::writeClickSound(const QByteArray& bytes) {
    QFile file(folder.filePath(QStringLiteral("clic.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void WindowTest::openWindow() {
    window.reset();
    window = std::make_unique<Varnek>(QFile::encodeName(folder.path()).toStdString());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

void WindowTest::typeKey(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers,
                         bool autoRepeat) {
    QWindow* handle = window->windowHandle();
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        handle, QEvent::KeyPress, key, modifiers, text, autoRepeat);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        handle, QEvent::KeyRelease, key, modifiers, text, autoRepeat);
}

void WindowTest::typeText(const QString& text) {
    for (QChar character : text) {
        const char ascii = character.toLatin1();
        typeKey(QTest::asciiToKey(ascii), QString(character));
    }
}

void WindowTest::clickKey(int keyIndex, Qt::MouseButton button) {
    QTest::mouseClick(window->windowHandle(), button, {}, keyCentre(keyIndex));
}

QPoint WindowTest::keyCentre(int keyIndex) const {
    QWidget* box = window->Btn[static_cast<std::size_t>(keyIndex)];
    return box->mapTo(window.get(), box->rect().center());
}

QString WindowTest::display() const {
    return window->Aff->text();
}

QStringList WindowTest::tapeLines() const {
    QFile file(folder.filePath(QStringLiteral("Varnek.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace varnek::test
