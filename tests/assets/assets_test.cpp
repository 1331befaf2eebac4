// The pictures as the window uses them: loaded from the resources, checked
// for their sizes and depths and for the pixels that must line up with the
// key boxes and the display; the icon file and the click sound read back.

#include "core/face_layout.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

namespace face = varnek::face;

// The corner tests compare against this exactly, with no tolerance, so a picture saved with lossy
// or blended corners fails.
const QRgb Lavender = qRgb(192, 192, 255);
const QRgb DisplayGlass = qRgb(87, 23, 39);

// GoogleTest's ASSERT macros need a function returning void, so a failed load is only recorded
// here and the caller goes on with a null image of size 0 x 0.
QImage loadAsset(const char* name) {
    const QImage image(QStringLiteral(":/assets/") + QLatin1String(name));
    EXPECT_FALSE(image.isNull()) << name;
    return image;
}

// QRect's right() is left + width - 1 and bottom() is top + height - 1, so loops over the result
// run up to and including those edges.
QRect toPixels(const face::TwipRect& rect) {
    return QRect(face::twipsToPixels(rect.left), face::twipsToPixels(rect.top),
                 face::twipsToPixels(rect.width), face::twipsToPixels(rect.height));
}

// All three channels must be low: the cap's front edge at (96, 101, 93) still counts as dark. The
// limits leave a gap to isLight, so a middling colour is neither and fails both kinds of check.
bool isDark(QRgb pixel) {
    return qRed(pixel) < 110 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
}
// The floor drops from red to blue to suit the warm panel colours; the key field at (201, 166,
// 144) passes.
bool isLight(QRgb pixel) {
    return qRed(pixel) > 140 && qGreen(pixel) > 120 && qBlue(pixel) > 110;
}

// Each channel is judged by itself and alpha is ignored. With tolerance 14, an expected red of 78
// accepts 64 to 92.
bool near(QRgb pixel, QRgb expected, int tolerance) {
    return std::abs(qRed(pixel) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(pixel) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

QString describe(QRgb pixel) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(pixel))
        .arg(qGreen(pixel))
        .arg(qBlue(pixel))
        .arg(qAlpha(pixel));
}

int transparentPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 0)
                ++count;
    return count;
}

// A one-bit mask can express only these two alpha values. A picture without an alpha channel
// passes, since its pixels all read as 255.
bool alphaIsAllOrNothing(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            if (alpha != 0 && alpha != 255)
                return false;
        }
    return true;
}

// Little-endian: the loop starts at the highest byte and shifts it up, so 44 AC 00 00 gives
// 0xAC44, or 44100. The cast to an unsigned byte keeps a char such as 0xAC from sign-extending
// over the higher bits. The caller must make sure that at + 3 is inside the array.
std::uint32_t readU32(const QByteArray& bytes, int at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

std::uint16_t readU16(const QByteArray& bytes, int at) {
    return std::uint16_t(std::uint8_t(bytes[at]) | (std::uint8_t(bytes[at + 1]) << 8));
}

struct AssetShape {
    const char* name;
    int width;
    int height;
    bool alpha;
};

TEST(Assets, EveryPictureIsEmbeddedWithItsSizeAndDepth) {
    const AssetShape shapes[] = {
        {"face.png", 290, 581, false},      {"key_cap.png", 42, 23, false},
        {"hand_cursor.png", 32, 32, true},  {"icon_16.png", 16, 16, true},
        {"icon_24.png", 24, 24, true},      {"icon_32.png", 32, 32, true},
        {"icon_48.png", 48, 48, true},      {"tray_icon.png", 16, 16, true},
        {"about_face.png", 64, 128, false}, {"about_picture.png", 48, 48, false},
    };
    for (const AssetShape& shape : shapes) {
        const QImage image = loadAsset(shape.name);
        EXPECT_EQ(image.width(), shape.width) << shape.name;
        EXPECT_EQ(image.height(), shape.height) << shape.name;
        EXPECT_EQ(image.hasAlphaChannel(), shape.alpha) << shape.name;
        // A palette image could have the right size and still have lost colours, so opaque
        // pictures must have at least 24 bits per pixel.
        if (!shape.alpha) {
            EXPECT_GE(image.depth(), 24) << shape.name;
        }
    }
}

TEST(Face, DisplayGlassUnderAffAndTheErrorMarkIsTheirBackColour) {
    const QImage picture = loadAsset("face.png");
    for (const face::TwipRect& label : {face::Aff, face::Label1}) {
        const QRect rect = toPixels(label);
        // The comparison is exact and covers the whole label area; the ASSERT stops at the first
        // wrong pixel instead of reporting thousands.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                ASSERT_EQ(picture.pixel(x, y), DisplayGlass)
                    << "at " << x << ", " << y << ": "
                    << describe(picture.pixel(x, y)).toStdString();
    }
}

// Each key box lies on its cap, level with the cap's top edge: all of the box
// is dark, a narrow rim of cap shows beside and below it, and the panel just
// above and a few pixels beyond the rim is light.
TEST(Face, EveryKeyBoxLiesOnItsPicturedCap) {
    const QImage picture = loadAsset("face.png");
    for (int key = 0; key < face::KeyCount; ++key) {
        const QRect box = toPixels(face::keyBox(key));
        SCOPED_TRACE("key " + std::to_string(key));
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                ASSERT_TRUE(isDark(picture.pixel(x, y))) << "box pixel " << x << ", " << y;

        const int middleX = box.center().x();
        const int middleY = box.center().y();
        // These probes bracket the rim: dark 1 pixel outside the box and light 5 pixels outside,
        // so the cap's side edge lies in between. Below the box the change from dark to light must
        // come between 3 and 7 pixels down. Moving a key box or redrawing the face by a few pixels
        // breaks one of them.
        EXPECT_TRUE(isDark(picture.pixel(box.left() - 1, middleY))) << "left rim";
        EXPECT_TRUE(isDark(picture.pixel(box.right() + 1, middleY))) << "right rim";
        EXPECT_TRUE(isDark(picture.pixel(middleX, box.bottom() + 3))) << "front edge";
        EXPECT_TRUE(isLight(picture.pixel(middleX, box.top() - 1))) << "panel above the cap";
        EXPECT_TRUE(isLight(picture.pixel(box.left() - 5, middleY))) << "field left of the cap";
        EXPECT_TRUE(isLight(picture.pixel(box.right() + 5, middleY))) << "field right of the cap";
        EXPECT_TRUE(isLight(picture.pixel(middleX, box.bottom() + 7))) << "field below the cap";
    }
}

TEST(Face, CaseTouchesTheSidesAtMidHeightAndLeavesLavenderCorners) {
    const QImage picture = loadAsset("face.png");
    const int right = picture.width() - 1;
    const int bottom = picture.height() - 1;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        EXPECT_EQ(picture.pixel(corner), Lavender) << corner.x() << ", " << corner.y();
    // For a height of 581 this is row 290, where the dark case must reach both the first and the
    // last column.
    const int middle = picture.height() / 2;
    EXPECT_TRUE(isDark(picture.pixel(0, middle)));
    EXPECT_TRUE(isDark(picture.pixel(right, middle)));
    EXPECT_EQ(loadAsset("about_face.png").pixel(0, 0), Lavender);
}

TEST(Pictures, MainColoursAreThoseOfTheCalculator) {
    const QImage picture = loadAsset("face.png");
    const QImage cap = loadAsset("key_cap.png");
    // The samples hold references to the images, so picture and cap must outlive the array.
    struct Sample {
        const char* what;
        const QImage& image;
        QPoint at;
        QRgb expected;
    };
    const Sample samples[] = {
        {"display panel", picture, {45, 60}, qRgb(78, 20, 35)},
        {"key panel", picture, {150, 200}, qRgb(242, 221, 204)},
        {"key field", picture, {98, 300}, qRgb(201, 166, 144)},
        {"cap top face", cap, {20, 10}, qRgb(30, 51, 50)},
        {"cap line under the top edge", cap, {20, 1}, qRgb(55, 70, 68)},
        {"cap front edge", cap, {20, 19}, qRgb(96, 101, 93)},
    };
    for (const Sample& sample : samples)
        EXPECT_TRUE(near(sample.image.pixel(sample.at), sample.expected, 14))
            << sample.what << ": " << describe(sample.image.pixel(sample.at)).toStdString();
    // Rows 0 and 22 are the first and last of the 23-row cap picture, so the cap fills its full
    // height at this column.
    EXPECT_TRUE(isDark(cap.pixel(20, 0)));
    EXPECT_TRUE(isDark(cap.pixel(20, 22)));
}

TEST(HandCursor, HotspotIsOnTheHandAndCornersAreClear) {
    const QImage cursor = loadAsset("hand_cursor.png");
    EXPECT_EQ(qAlpha(cursor.pixel(12, 1)), 255);
    for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
        EXPECT_EQ(qAlpha(cursor.pixel(corner)), 0) << corner.x() << ", " << corner.y();
    EXPECT_TRUE(alphaIsAllOrNothing(cursor));
    // Opaque pixels in the top row may lie only in columns 9 to 15, around the column probed
    // above.
    for (int x = 0; x < cursor.width(); ++x)
        if (qAlpha(cursor.pixel(x, 0)) != 0) {
            EXPECT_LE(std::abs(x - 12), 3) << "only the fingertip reaches row 0, not " << x;
        }
}

TEST(WindowIcon, OnlyAFewTopCornerPixelsAreTransparent) {
    const struct {
        const char* name;
        int transparent;
    } icons[] = {{"icon_32.png", 8}, {"icon_24.png", 4}, {"icon_16.png", 4}, {"icon_48.png", 0}};
    for (const auto& icon : icons) {
        const QImage image = loadAsset(icon.name);
        EXPECT_EQ(transparentPixels(image), icon.transparent) << icon.name;
        // Counting again in the top two rows alone and expecting the same total proves that no
        // transparent pixel lies further down.
        EXPECT_EQ(transparentPixels(image.copy(0, 0, image.width(), 2)), icon.transparent)
            << icon.name << ": all in the top corners";
        EXPECT_TRUE(alphaIsAllOrNothing(image)) << icon.name;
    }
}

// Bitmap rows are padded to a multiple of 4 bytes. A 24-pixel row takes 576 bits, or 72 bytes, in
// colour, while its mask needs 24 bits and is padded to 4 bytes.
int paddedRowBytes(int bits) {
    return (bits + 31) / 32 * 4;
}

// Qt's icon reader shows the colours of 24-bit images but drops their 1-bit
// mask, so the mask is read from the file here.
TEST(WindowIcon, IcoFileHoldsTheFourImagesInOrderWithTheirMasks) {
    QFile file(QStringLiteral(VARNEK_ICO_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ico = file.readAll();
    // The 6-byte header and four 16-byte directory entries must be present before the reads below
    // may index into them.
    ASSERT_GE(ico.size(), 6 + 4 * 16);
    EXPECT_EQ(readU16(ico, 0), 0);
    EXPECT_EQ(readU16(ico, 2), 1) << "an icon, not a cursor";
    ASSERT_EQ(readU16(ico, 4), 4);

    QImageReader reader(QStringLiteral(VARNEK_ICO_FILE));
    const struct {
        int size;
        const char* png;
    } order[] = {
        {32, "icon_32.png"}, {24, "icon_24.png"}, {16, "icon_16.png"}, {48, "icon_48.png"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(order[i].png);
        const int size = order[i].size;
        // The entries start at bytes 6, 22, 38 and 54.
        const int entry = 6 + 16 * i;
        ASSERT_EQ(std::uint8_t(ico[entry]), size);
        ASSERT_EQ(std::uint8_t(ico[entry + 1]), size);
        EXPECT_EQ(readU16(ico, entry + 6), 24) << "bits per pixel";
        const int bitmap = int(readU32(ico, entry + 12));
        // The 40-byte bitmap header must lie within the file before its fields are read.
        ASSERT_LE(bitmap + 40, ico.size());
        // The height stored in the bitmap header counts the colour rows and the mask rows
        // together, so a 32-pixel icon says 64.
        EXPECT_EQ(readU32(ico, bitmap + 8), std::uint32_t(2 * size)) << "colours and mask";
        EXPECT_EQ(readU16(ico, bitmap + 14), 24);
        // The mask follows the header and the colour rows. For size 32 that is 40 + 96 * 32 = 3112
        // bytes after the start of the bitmap.
        const int mask = bitmap + 40 + paddedRowBytes(24 * size) * size;
        const int maskRow = paddedRowBytes(size);
        ASSERT_LE(mask + maskRow * size, ico.size());

        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage colours = reader.read();
        const QImage png = loadAsset(order[i].png);
        ASSERT_EQ(colours.size(), png.size());
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Rows are stored bottom up and eight pixels share a byte, the leftmost in the
                // highest bit. For size 32, pixel (10, 0) is in stored row 31, at mask byte 31 * 4
                // + 1 = 125, bit 5.
                const std::uint8_t bits =
                    std::uint8_t(ico[mask + (size - 1 - y) * maskRow + x / 8]);
                const bool transparent = (bits >> (7 - x % 8)) & 1;
                ASSERT_EQ(transparent, qAlpha(png.pixel(x, y)) == 0) << x << ", " << y;
                // Colours are compared only where the icon is opaque, as those under the mask are
                // never seen. Alpha is forced to 255 so that only the colours decide.
                if (!transparent) {
                    ASSERT_EQ(colours.pixel(x, y) | 0xff000000u, png.pixel(x, y)) << x << ", " << y;
                }
            }
    }
}

TEST(TrayIcon, SixteenColoursAtMostWithTransparencyAround) {
    const QImage icon = loadAsset("tray_icon.png");
    QSet<QRgb> colours;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) != 0) {
                // Only opaque pixels are counted, so the transparent surround does not use up one
                // of the sixteen colours.
                colours.insert(icon.pixel(x, y));
            }
    EXPECT_LE(colours.size(), 16);
    EXPECT_TRUE(alphaIsAllOrNothing(icon));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(15, 15)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(8, 8)), 255);
}

TEST(ClickSound, IsAShortAudibleMonoPcmWave) {
    QFile file(QStringLiteral(VARNEK_CLICK_SOUND_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    // The fixed offsets below assume the plain 44-byte header, with the data chunk directly after
    // a 16-byte format chunk; a file with extra chunks in between fails.
    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    // The RIFF size leaves out the first 8 bytes, which are the tag and the size field itself.
    EXPECT_EQ(readU32(wav, 4), std::uint32_t(wav.size() - 8));
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(readU32(wav, 16), 16u);
    EXPECT_EQ(readU16(wav, 20), 1) << "PCM";
    EXPECT_EQ(readU16(wav, 22), 1) << "mono";
    EXPECT_EQ(readU32(wav, 24), 44100u);
    // Bytes per second: 44100 samples of one channel at 2 bytes each.
    EXPECT_EQ(readU32(wav, 28), 44100u * 2);
    EXPECT_EQ(readU16(wav, 32), 2);
    EXPECT_EQ(readU16(wav, 34), 16);
    EXPECT_EQ(wav.mid(36, 4), "data");
    const std::uint32_t dataBytes = readU32(wav, 40);
    // The samples must run exactly to the end of the file, which also keeps the reads in the loop
    // below within bounds.
    ASSERT_EQ(dataBytes, std::uint32_t(wav.size() - 44));

    const int samples = int(dataBytes / 2);
    int peak = 0;
    int lastHeard = 0;
    for (int i = 0; i < samples; ++i) {
        // The cast to int16_t restores the sign, so 0xFFFF counts as level 1 and not 65535.
        // Widening to int before abs lets -32768 become 32768 without overflow.
        const int level = std::abs(int(std::int16_t(readU16(wav, 44 + 2 * i))));
        peak = std::max(peak, level);
        // Ends up as the index of the last sample louder than 200, which marks where the click
        // stops being heard.
        if (level > 200)
            lastHeard = i;
    }
    // A click of 10 to 40 ms, then silence for Qt's PulseAudio output to
    // start on (see the drawing tool).
    EXPECT_GE(lastHeard * 1000.0 / 44100, 10);
    // At 44100 samples a second, 10 to 40 ms means a last heard index from 441 to 1764; the 250 ms
    // total needs at least 11025 samples.
    EXPECT_LE(lastHeard * 1000.0 / 44100, 40);
    EXPECT_GE(samples * 1000.0 / 44100, 250);
    EXPECT_GT(peak, 8000) << "audible";
    EXPECT_LT(std::abs(int(std::int16_t(readU16(wav, wav.size() - 2)))), 200)
        << "dies away instead of ending in a snap";
}

} // namespace

int main(int argc, char** argv) {
    // The platform is chosen while the application object is constructed, so the variable must be
    // set before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Image loading needs no widgets, so QGuiApplication is enough. It takes its own options out
    // of argc and argv before GoogleTest reads the rest.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
