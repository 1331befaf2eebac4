/*
 * Assembles header and samples in one memory buffer, with sizes computed up front, then writes it
 * in a single call.
 */
#include "tools/wav_file.h"

#include "tools/little_endian.h"

#include <QByteArray>
#include <QFile>

namespace varnek::tools {

bool writeWavFile(const QString& path, const std::vector<std::int16_t>& samples, int sampleRate) {
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    QByteArray out;
    out.append("RIFF");
    // Counts the bytes after this field: 36 of header plus samples, so two samples give 40.
    putU32(out, 36 + dataBytes);
    out.append("WAVE");
    out.append("fmt ");
    putU32(out, 16);
    putU16(out, 1); // PCM
    putU16(out, 1); // mono
    putU32(out, std::uint32_t(sampleRate));
    putU32(out, std::uint32_t(sampleRate) * 2); // bytes per second
    putU16(out, 2);                             // bytes per frame
    putU16(out, 16);                            // bits per sample
    out.append("data");
    putU32(out, dataBytes);
    // The cast keeps the two's complement bits, so -2 is stored as FE FF.
    for (std::int16_t sample : samples)
        putU16(out, std::uint16_t(sample));

    QFile file(path);
    // A short write also returns false.
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

} // namespace varnek::tools
