#include "tools/ico_file.h"

#include "tools/little_endian.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>

namespace varnek::tools {
namespace {

int paddedRowBytes(int bits) {
    return ((bits + 31) / 32) * 4;
}

// One icon image: a bitmap header giving twice the height (colour rows, then
// mask rows), the colour rows bottom-up in BGR, then the mask rows bottom-up.
QByteArray bitmapEntry(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const int colourRow = paddedRowBytes(width * 24);
    const int maskRow = paddedRowBytes(width);

    QByteArray out;
    putU32(out, 40);
    putU32(out, std::uint32_t(width));
    putU32(out, std::uint32_t(height * 2));
    putU16(out, 1);  // planes
    putU16(out, 24); // bits per pixel
    putU32(out, 0);  // no compression
    putU32(out, std::uint32_t((colourRow + maskRow) * height));
    for (int i = 0; i < 4; ++i)
        putU32(out, 0);

    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(colourRow, '\0');
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < 128)
                continue; // transparent pixels stay black under the mask
            row[x * 3] = char(qBlue(pixel));
            row[x * 3 + 1] = char(qGreen(pixel));
            row[x * 3 + 2] = char(qRed(pixel));
        }
        out.append(row);
    }
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < width; ++x)
            if (qAlpha(image.pixel(x, y)) < 128)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

} // namespace

bool writeIcoFile(const QString& path, const QList<QImage>& images) {
    QList<QByteArray> entries;
    for (const QImage& image : images)
        entries.append(bitmapEntry(image));

    QByteArray out;
    putU16(out, 0); // reserved
    putU16(out, 1); // icon, not cursor
    putU16(out, std::uint16_t(images.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (int i = 0; i < images.size(); ++i) {
        out.append(char(images[i].width() & 0xff)); // 256 is written as 0
        out.append(char(images[i].height() & 0xff));
        out.append('\0'); // no palette
        out.append('\0');
        putU16(out, 1);  // planes
        putU16(out, 24); // bits per pixel
        putU32(out, std::uint32_t(entries[i].size()));
        putU32(out, offset);
        offset += std::uint32_t(entries[i].size());
    }
    for (const QByteArray& entry : entries)
        out.append(entry);

    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

} // namespace varnek::tools
