// The click sound: whatever lies in the program folder as clic.wav, the
// calculator works on, shows no message, keeps its keys in order and never
// waits for the file.

#include "tests/desktop/window_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace varnek::test {
namespace {

enum class SoundFile {
    Shipped,
    Missing,
    Empty,
    Text,
    HeaderOnly,
    BadBody,
    Fifo,
    LinkToZeroDevice,
    LinkToTerminalDevice,
};

struct SoundFileCase {
    const char* name;
    SoundFile file;
};

class ClickSoundFileTest : public WindowTest, public testing::WithParamInterface<SoundFileCase> {
protected:
    QByteArray clickSoundPath() const { return QFile::encodeName(folder.filePath("clic.wav")); }

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        switch (GetParam().file) {
        case SoundFile::Shipped:
            placeClickSound();
            break;
        case SoundFile::Missing:
            break;
        case SoundFile::Empty:
            writeClickSound({});
            break;
        case SoundFile::Text:
            writeClickSound("not a sound\n");
            break;
        case SoundFile::HeaderOnly:
            writeClickSound("RIFF");
            break;
        case SoundFile::BadBody:
            writeClickSound(QByteArray("RIFF\x24\0\0\0WAVE", 12) + QByteArray(64, 'x'));
            break;
        case SoundFile::Fifo:
            // Nothing ever writes to it: opened for reading, it waits.
            ASSERT_EQ(::mkfifo(clickSoundPath().constData(), 0644), 0);
            break;
        case SoundFile::LinkToZeroDevice:
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder.filePath("clic.wav")));
            break;
        case SoundFile::LinkToTerminalDevice:
            // A new terminal's master side: read, it waits for output.
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/ptmx"), folder.filePath("clic.wav")));
            break;
        }
        openWindow();
    }
};

TEST_P(ClickSoundFileTest, CalculatorWorksOnWithoutAMessage) {
    ASSERT_EQ(window->SonActif, -1);
    QElapsedTimer keys;
    keys.start();
    typeText(QStringLiteral("12+3="));
    QTest::qWait(50); // let a late load failure come in
    typeText(QStringLiteral("x2="));
    EXPECT_LT(keys.elapsed(), 2000) << "the keys waited for the sound file";
    EXPECT_EQ(display(), QStringLiteral("30"));
    EXPECT_EQ(tapeLines(), QStringList({"12", "+", "3", "=", "15", "15", "x", "2", "=", "30"}));
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
        if (topLevel != window.get()) {
            EXPECT_FALSE(topLevel->isVisible()) << topLevel->metaObject()->className();
        }
    }
    EXPECT_EQ(QApplication::activeWindow(), window.get());
}

INSTANTIATE_TEST_SUITE_P(
    ClicWav, ClickSoundFileTest,
    testing::Values(
        SoundFileCase{"Shipped", SoundFile::Shipped}, SoundFileCase{"Missing", SoundFile::Missing},
        SoundFileCase{"Empty", SoundFile::Empty}, SoundFileCase{"Text", SoundFile::Text},
        SoundFileCase{"HeaderOnly", SoundFile::HeaderOnly},
        SoundFileCase{"BadBody", SoundFile::BadBody}, SoundFileCase{"Fifo", SoundFile::Fifo},
        SoundFileCase{"LinkToZeroDevice", SoundFile::LinkToZeroDevice},
        SoundFileCase{"LinkToTerminalDevice", SoundFile::LinkToTerminalDevice}),
    [](const testing::TestParamInfo<SoundFileCase>& info) { return info.param.name; });

} // namespace
} // namespace varnek::test
