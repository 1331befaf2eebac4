// The click sound: whatever lies in the program folder as clic.wav, the
// calculator works on, shows no message and keeps its keys in order.

#include "tests/desktop/window_fixture.h"

#include "desktop/click_sound.h"

#include <QApplication>
#include <QFile>
#include <QTest>

namespace varnek::test {
namespace {

enum class SoundFile { Shipped, Missing, Empty, Text, HeaderOnly, BadBody };

struct SoundFileCase {
    const char* name;
    SoundFile file;
};

class ClickSoundFileTest : public WindowTest, public testing::WithParamInterface<SoundFileCase> {
protected:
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
        }
        openWindow();
    }
};

TEST_P(ClickSoundFileTest, CalculatorWorksOnWithoutAMessage) {
    ASSERT_EQ(window->SonActif, -1);
    typeText(QStringLiteral("12+3="));
    QTest::qWait(50); // let a late load failure come in
    typeText(QStringLiteral("x2="));
    EXPECT_EQ(display(), QStringLiteral("30"));
    EXPECT_EQ(tapeLines(), QStringList({"12", "+", "3", "=", "15", "15", "x", "2", "=", "30"}));
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
        if (topLevel != window.get()) {
            EXPECT_FALSE(topLevel->isVisible()) << topLevel->metaObject()->className();
        }
    }
    EXPECT_EQ(QApplication::activeWindow(), window.get());
}

INSTANTIATE_TEST_SUITE_P(ClicWav, ClickSoundFileTest,
                         testing::Values(SoundFileCase{"Shipped", SoundFile::Shipped},
                                         SoundFileCase{"Missing", SoundFile::Missing},
                                         SoundFileCase{"Empty", SoundFile::Empty},
                                         SoundFileCase{"Text", SoundFile::Text},
                                         SoundFileCase{"HeaderOnly", SoundFile::HeaderOnly},
                                         SoundFileCase{"BadBody", SoundFile::BadBody}),
                         [](const testing::TestParamInfo<SoundFileCase>& info) {
                             return info.param.name;
                         });

bool waitForStatus(const ClickSound& sound, QSoundEffect::Status status) {
    return QTest::qWaitFor([&] { return sound.status() == status; }, 2000);
}

TEST(ClickSound, RecoversWhenABrokenFileIsMended) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clic.wav"));
    {
        QFile broken(path);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray("RIFF\x24\0\0\0WAVE", 12) + QByteArray(64, 'x'));
    }
    ClickSound sound;
    sound.play(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(waitForStatus(sound, QSoundEffect::Error));

    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEK_CLICK_SOUND_FILE), path));
    sound.play(QFile::encodeName(path).toStdString());
    EXPECT_TRUE(waitForStatus(sound, QSoundEffect::Ready));
}

} // namespace
} // namespace varnek::test
