#ifndef VARNEK_TOOLS_WAV_FILE_H
#define VARNEK_TOOLS_WAV_FILE_H

#include <QString>

#include <cstdint>
#include <vector>

namespace varnek::tools {

// Writes mono 16-bit PCM samples as a RIFF WAVE file. Returns false when the
// file cannot be written.
bool writeWavFile(const QString& path, const std::vector<std::int16_t>& samples, int sampleRate);

} // namespace varnek::tools

#endif
