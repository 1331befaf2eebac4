// Draws every picture of the calculator and its click sound, and writes them
// into the folder named on the command line:
//
//     draw_assets <folder>
//
// The face is drawn on the pixel grid the window uses for its key boxes and
// its display (core/face_layout.h), so every pictured cap lies under
// its key box and the display's glass under `Aff`. Everything is drawn from
// fixed shapes, colours and a fixed noise seed, so two runs give the same
// files.

#include "core/face_layout.h"
#include "tools/ico_file.h"
#include "tools/wav_file.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QRadialGradient>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

namespace face = varnek::face;

// The colours the window relies on.
const QColor Lavender(192, 192, 255);
const QColor DisplayGlass(87, 23, 39); // the back colour of Aff and Label1

const QColor CaseColour(24, 22, 25);
const QColor DisplayPanel(72, 18, 32);
const QColor UnlitSegment(94, 30, 46);
const QColor NameplateColour(46, 44, 48);
const QColor KeyPanel(242, 221, 204);
const QColor KeyField(201, 166, 144);
const QColor LegendInk(48, 32, 26);
const QColor CapBrown(60, 42, 34);
const QColor CapSkirt(38, 27, 22);

const QString FontFamily = QStringLiteral("Liberation Sans");

QRect toPixels(const face::TwipRect& rect) {
    return QRect(face::twipsToPixels(rect.left), face::twipsToPixels(rect.top),
                 face::twipsToPixels(rect.width), face::twipsToPixels(rect.height));
}

QFont pixelFont(int pixelSize, int weight = QFont::Normal) {
    QFont font(FontFamily);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// --- Key cap -------------------------------------------------------------

// The top of one dark key cap, the size of a key box: a grey-green face with
// a dark top line and a lighter one under it, a lit left edge, and the lit
// front edge near the bottom above two dark rows.
QImage drawKeyCap() {
    QImage image(face::KeyCapWidth, face::KeyCapHeight, QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QColor colour(30, 51, 50);
            if (y == 0)
                colour = QColor(12, 15, 15);
            else if (y == 1)
                colour = QColor(55, 70, 68);
            else if (y >= h - 2)
                colour = y == h - 1 ? QColor(14, 16, 15) : QColor(24, 28, 26);
            else if (y >= h - 5)
                colour = y == h - 5 ? QColor(84, 90, 83) : QColor(96, 101, 93);
            else if (x == 0)
                colour = QColor(52, 68, 66);
            else if (x == 1)
                colour = QColor(42, 60, 58);
            else if (x == w - 1)
                colour = QColor(22, 38, 37);
            else
                colour = QColor(31 - y / 8, 52 - y / 6, 51 - y / 6); // a faint fall of light
            image.setPixelColor(x, y, colour);
        }
    }
    return image;
}

// --- Face ----------------------------------------------------------------

// The case's outline: curved corners, and sides that bow out to touch the
// picture's edges at mid-height.
QPainterPath caseOutline() {
    const qreal w = face::FaceWidth;
    const qreal bottom = 579.5;
    const qreal radius = 26;
    const qreal inset = 1.6;
    QPainterPath path;
    path.moveTo(radius, 0);
    path.lineTo(w - radius, 0);
    path.quadTo(w - inset, 0, w - inset, radius);
    path.cubicTo(w + 0.4, bottom * 0.35, w + 0.4, bottom * 0.65, w - inset, bottom - radius);
    path.quadTo(w - inset, bottom, w - radius, bottom);
    path.lineTo(radius, bottom);
    path.quadTo(inset, bottom, inset, bottom - radius);
    path.cubicTo(-0.4, bottom * 0.65, -0.4, bottom * 0.35, inset, radius);
    path.quadTo(inset, 0, radius, 0);
    path.closeSubpath();
    return path;
}

void drawCase(QPainter& painter) {
    QLinearGradient shine(0, 0, face::FaceWidth, 0);
    shine.setColorAt(0.0, CaseColour.lighter(135));
    shine.setColorAt(0.04, CaseColour);
    shine.setColorAt(0.96, CaseColour);
    shine.setColorAt(1.0, CaseColour.darker(130));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shine);
    painter.drawPath(caseOutline());
}

// The tiny segments every digit cell of the display has besides its digit
// (a minus bar above, a decimal point below), faint because they are unlit.
void drawUnlitSegments(QPainter& painter, const QRect& glass) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(UnlitSegment);
    const int cells = 12;
    const qreal pitch = glass.width() / qreal(cells);
    for (int i = 0; i < cells; ++i) {
        const qreal cellRight = glass.left() + pitch * (i + 1);
        painter.drawRect(QRectF(cellRight - pitch * 0.75, glass.top() - 10, pitch * 0.5, 2));
        painter.drawRect(QRectF(cellRight - 3, glass.bottom() + 5, 2, 2));
    }
}

void drawDisplay(QPainter& painter) {
    const QRect panel(38, 51, 225, 83);
    const QRect glass = toPixels(face::Aff);

    QLinearGradient metal(0, panel.top() - 3, 0, panel.bottom() + 3);
    metal.setColorAt(0.0, QColor(222, 222, 226));
    metal.setColorAt(0.5, QColor(160, 160, 168));
    metal.setColorAt(1.0, QColor(200, 200, 206));
    painter.setPen(Qt::NoPen);
    painter.setBrush(metal);
    painter.drawRoundedRect(QRectF(panel).adjusted(-3, -3, 3, 3), 4, 4);
    painter.setBrush(QColor(34, 10, 16));
    painter.drawRect(panel);
    painter.setBrush(DisplayPanel);
    painter.drawRect(panel.adjusted(1, 1, -1, -1));

    drawUnlitSegments(painter, glass);

    // The glass under Aff is one flat colour, so the label's back colour
    // meets it without a seam.
    painter.fillRect(glass.adjusted(-1, -1, 1, 1), DisplayGlass);
}

void drawNameplate(QPainter& painter) {
    const QRect strip(32, 140, 234, 26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NameplateColour);
    painter.drawRoundedRect(strip, 2, 2);
    painter.setBrush(QColor(64, 62, 68));
    painter.drawRect(strip.left() + 2, strip.top(), strip.width() - 4, 1);

    QFont font = pixelFont(12, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    painter.setFont(font);
    painter.setPen(QColor(196, 196, 204));
    painter.drawText(strip, Qt::AlignCenter, QStringLiteral("VARNEK"));
}

void drawCap(QPainter& painter, const QImage& keyCap, const QRect& box) {
    const QRect cap(box.left() - 2, box.top(), box.width() + 4, box.height() + 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KeyField.darker(125)); // the cap's shadow on the field
    painter.drawRoundedRect(QRectF(cap).translated(1, 1), 2, 2);
    painter.setBrush(CapSkirt);
    painter.drawRoundedRect(QRectF(cap), 2, 2);
    painter.setBrush(CapBrown);
    painter.drawRect(cap.left() + 1, cap.top(), cap.width() - 2, cap.height() - 3);
    painter.drawImage(box.topLeft(), keyCap);
}

void drawLegend(QPainter& painter, const QRect& box, const QString& legend) {
    const QRect above(box.left() - 4, box.top() - 16, box.width() + 8, 13);
    if (legend == QStringLiteral("\u00b7")) {
        // A lone dot would be lost at the size of the other legends.
        painter.setPen(Qt::NoPen);
        painter.setBrush(LegendInk);
        painter.drawEllipse(QPointF(box.left() + box.width() / 2.0, above.center().y() + 1.5), 2.0,
                            2.0);
        return;
    }
    painter.setFont(pixelFont(11, QFont::Bold));
    painter.setPen(LegendInk);
    painter.drawText(above, Qt::AlignHCenter | Qt::AlignBottom, legend);
}

void drawKeyPanel(QPainter& painter, const QImage& keyCap) {
    const QRect plate(32, 168, 234, 381);
    QLinearGradient sheen(0, plate.top(), 0, plate.bottom());
    sheen.setColorAt(0.0, KeyPanel.lighter(103));
    sheen.setColorAt(1.0, KeyPanel.darker(103));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sheen);
    painter.drawRoundedRect(plate, 3, 3);

    painter.setFont(pixelFont(9, QFont::Bold));
    painter.setPen(LegendInk);
    painter.drawText(QRect(plate.right() - 120, plate.top() + 8, 108, 12),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("VK-20 \u00c9LECTRONIQUE"));

    const QRect field(44, 235, 213, 294);
    painter.setBrush(KeyField);
    painter.drawRoundedRect(field, 2, 2);

    // The light line that sets off the operator column.
    const int gap = (toPixels(face::keyBox(3)).right() + toPixels(face::keyBox(15)).left()) / 2;
    painter.fillRect(QRect(gap + 1, field.top() + 6, 1, field.height() - 12),
                     KeyPanel.lighter(104));

    for (int key = 0; key < face::KeyCount; ++key) {
        const QRect box = toPixels(face::keyBox(key));
        drawCap(painter, keyCap, box);
        drawLegend(painter, box, QString::fromUtf8(face::KeyLegends[key]));
    }
}

// The whole face; `background` shows around the case (lavender on the face
// itself, the case colour where the face is cut down to an icon).
QImage drawFace(const QImage& keyCap, const QColor& background) {
    QImage image(face::FaceWidth, face::FaceHeight, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawCase(painter);
    drawDisplay(painter);
    drawNameplate(painter);
    drawKeyPanel(painter, keyCap);
    return image;
}

// --- Small pictures from a palette ---------------------------------------

// The sixteen colours of the classic VGA palette, by a letter each; '.' is
// transparent.
QRgb paletteColour(char letter) {
    switch (letter) {
    case 'K':
        return qRgb(0, 0, 0);
    case 'M':
        return qRgb(128, 0, 0);
    case 'N':
        return qRgb(0, 0, 128);
    case 'G':
        return qRgb(128, 128, 128);
    case 'S':
        return qRgb(192, 192, 192);
    case 'R':
        return qRgb(255, 0, 0);
    case 'B':
        return qRgb(0, 0, 255);
    case 'W':
        return qRgb(255, 255, 255);
    default:
        return qRgba(0, 0, 0, 0);
    }
}

QImage imageFromRows(const std::vector<const char*>& rows) {
    const int height = int(rows.size());
    const int width = int(std::strlen(rows.front()));
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        if (int(std::strlen(rows[y])) != width) {
            std::fprintf(stderr, "draw_assets: row %d of a %dx%d picture is malformed\n", y, width,
                         height);
            std::exit(1);
        }
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, paletteColour(rows[y][x]));
    }
    return image;
}

// A white hand pointing up, the tip of its index finger at (12, 1).
QImage drawHandCursor() {
    return imageFromRows({
        "...........KKKK.................", //  0
        "..........KWWWSK................", //  1
        "..........KWWWSK................", //  2
        "..........KWWWSK................", //  3
        "..........KWWWSK................", //  4
        "..........KWWWSK................", //  5
        "..........KWWWSK................", //  6
        "..........KWWWSKKKKK............", //  7
        "..........KWWWSKWWWSKKKK........", //  8
        "..........KWWWSKWWWSKWWSKKK.....", //  9
        "..........KWWWSKWWWSKWWSKWSK....", // 10
        "..........KWWWSKWWWSKWWSKWSK....", // 11
        "...KKK....KWWWSGWWWSGWWSGWSK....", // 12
        "..KWWSK...KWWWWWWWWWWWWWWWSK....", // 13
        "..KWWWSK..KWWWWWWWWWWWWWWWSK....", // 14
        "...KWWWSK.KWWWWWWWWWWWWWWWSK....", // 15
        "....KWWWSKKWWWWWWWWWWWWWWWSK....", // 16
        ".....KWWWSWWWWWWWWWWWWWWWWSK....", // 17
        "......KWWWWWWWWWWWWWWWWWWWSK....", // 18
        ".......KWWWWWWWWWWWWWWWWWSK.....", // 19
        "........KWWWWWWWWWWWWWWWWSK.....", // 20
        ".........KWWWWWWWWWWWWWWSK......", // 21
        "..........KWWWWWWWWWWWWWSK......", // 22
        "..........KSSSSSSSSSSSSSGK......", // 23
        "..........KKKKKKKKKKKKKKKK......", // 24
        "..........KNBBBBBBBBBBBBNK......", // 25
        "..........KNBBBBBBBBBBBBNK......", // 26
        "..........KNNNNNNNNNNNNNNK......", // 27
        "..........KKKKKKKKKKKKKKKK......", // 28
        "................................", // 29
        "................................", // 30
        "................................", // 31
    });
}

// A small grey calculator with a dark red display.
QImage drawTrayIcon() {
    return imageFromRows({
        "...KKKKKKKKKK...", //  0
        "..KWWWWWWWWWWK..", //  1
        "..KWGGGGGGGGSK..", //  2
        "..KWGMMMMMMGSK..", //  3
        "..KWGMMMMRRGSK..", //  4
        "..KWGMMMMMMGSK..", //  5
        "..KWGGGGGGGGSK..", //  6
        "..KSSSSSSSSSSK..", //  7
        "..KSKKSKKSKKSK..", //  8
        "..KSSSSSSSSSSK..", //  9
        "..KSKKSKKSKKSK..", // 10
        "..KSSSSSSSSSSK..", // 11
        "..KSKKSKKSKKSK..", // 12
        "..KSSSSSSSSSSK..", // 13
        "..KGGGGGGGGGGK..", // 14
        "...KKKKKKKKKK...", // 15
    });
}

// --- Icons and the About box's pictures ----------------------------------

// The top of the face, cut to a square and scaled to `size`, with a few
// pixels at each top corner made transparent to round them.
QImage drawIcon(const QImage& iconFace, int size) {
    const QImage square = iconFace.copy(0, 0, face::FaceWidth, face::FaceWidth);
    QImage icon = square.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32);
    std::vector<QPoint> corner; // the top-left corner; mirrored for the right
    if (size == 32)
        corner = {{0, 0}, {1, 0}, {2, 0}, {0, 1}};
    else if (size < 32)
        corner = {{0, 0}, {1, 0}};
    for (const QPoint& point : corner) {
        icon.setPixel(point.x(), point.y(), qRgba(0, 0, 0, 0));
        icon.setPixel(size - 1 - point.x(), point.y(), qRgba(0, 0, 0, 0));
    }
    return icon;
}

QImage drawAboutFace(const QImage& facePicture) {
    QImage image(64, 128, QImage::Format_RGB32);
    image.fill(Lavender);
    QPainter painter(&image);
    painter.drawImage(QPoint(1, 2),
                      facePicture.scaled(62, 124, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return image;
}

// An emblem: an equals sign lit red on a display-coloured disc in a metal ring.
QImage drawAboutPicture() {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Lavender);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient metal(0, 2, 0, 46);
    metal.setColorAt(0.0, QColor(236, 236, 240));
    metal.setColorAt(1.0, QColor(120, 120, 130));
    painter.setPen(Qt::NoPen);
    painter.setBrush(metal);
    painter.drawEllipse(QRectF(2, 2, 44, 44));
    QRadialGradient glow(24, 20, 20);
    glow.setColorAt(0.0, DisplayGlass.lighter(130));
    glow.setColorAt(1.0, DisplayPanel.darker(140));
    painter.setBrush(glow);
    painter.drawEllipse(QRectF(6, 6, 36, 36));
    painter.setBrush(QColor(255, 40, 40));
    painter.drawRoundedRect(QRectF(14, 17, 20, 4), 1, 1);
    painter.drawRoundedRect(QRectF(14, 27, 20, 4), 1, 1);
    return image;
}

// --- Click sound ---------------------------------------------------------

// A short click: a burst of noise and a high ring, both dying away within
// a few milliseconds.
std::vector<std::int16_t> makeClick(int sampleRate) {
    const int count = sampleRate * 22 / 1000;
    std::vector<std::int16_t> samples(count);
    std::uint32_t seed = 0x2017u;
    const double pi = 3.14159265358979323846;
    for (int n = 0; n < count; ++n) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (seed >> 8) / double(1u << 24) * 2.0 - 1.0;
        const double t = n / double(sampleRate);
        const double burst = noise * std::exp(-t / 0.0015);
        const double ring = std::sin(2 * pi * 3100 * t) * std::exp(-t / 0.0035);
        const double body = std::sin(2 * pi * 1150 * t) * std::exp(-t / 0.005);
        const double fadeOut = std::min(1.0, (count - n) / (sampleRate * 0.002));
        const double value = (0.45 * burst + 0.35 * ring + 0.2 * body) * fadeOut;
        samples[n] = std::int16_t(std::lround(value * 26000));
    }
    // Some players start a stream only once it holds about 125 ms of sound
    // and drop what they still hold when the sound ends: silence after the
    // click lets the click itself be heard on them too.
    samples.resize(std::size_t(sampleRate) * 300 / 1000, 0);
    return samples;
}

// --- Writing -------------------------------------------------------------

bool savePng(const QImage& image, const QDir& folder, const QString& name) {
    QImageWriter writer(folder.filePath(name), "png");
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "draw_assets: cannot write %s: %s\n", qPrintable(folder.filePath(name)),
                 qPrintable(writer.errorString()));
    return false;
}

// PNG keeps the alpha channel of any image that has one, so the opaque
// pictures are handed over in a format without it.
QImage opaque(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_assets <folder>\n");
        return 2;
    }
    // Another face would draw other pixels: refuse rather than drift.
    if (!QFontDatabase::families().contains(FontFamily)) {
        std::fprintf(stderr, "draw_assets: the font %s is missing (fonts-liberation)\n",
                     qPrintable(FontFamily));
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "draw_assets: cannot create %s\n", argv[1]);
        return 1;
    }

    const QImage keyCap = drawKeyCap();
    const QImage facePicture = drawFace(keyCap, Lavender);
    const QImage iconFace = drawFace(keyCap, CaseColour);
    const QList<QImage> icons{drawIcon(iconFace, 32), drawIcon(iconFace, 24),
                              drawIcon(iconFace, 16), drawIcon(iconFace, 48)};

    bool ok = savePng(opaque(facePicture), folder, "face.png") &&
              savePng(opaque(keyCap), folder, "key_cap.png") &&
              savePng(drawHandCursor(), folder, "hand_cursor.png") &&
              savePng(drawTrayIcon(), folder, "tray_icon.png") &&
              savePng(opaque(drawAboutFace(facePicture)), folder, "about_face.png") &&
              savePng(opaque(drawAboutPicture()), folder, "about_picture.png");
    for (const QImage& icon : icons)
        ok = ok && savePng(icon, folder, QStringLiteral("icon_%1.png").arg(icon.width()));
    if (ok && !varnek::tools::writeIcoFile(folder.filePath("varnek.ico"), icons)) {
        std::fprintf(stderr, "draw_assets: cannot write varnek.ico\n");
        ok = false;
    }
    if (ok && !varnek::tools::writeWavFile(folder.filePath("clic.wav"), makeClick(44100), 44100)) {
        std::fprintf(stderr, "draw_assets: cannot write clic.wav\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
