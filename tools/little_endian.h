#ifndef VARNEK_TOOLS_LITTLE_ENDIAN_H
#define VARNEK_TOOLS_LITTLE_ENDIAN_H

// Both file formats the tools write (icons, sounds) store their numbers
// least significant byte first.

#include <QByteArray>

#include <cstdint>

namespace varnek::tools {

inline void putU16(QByteArray& out, std::uint16_t value) {
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

inline void putU32(QByteArray& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xff));
}

} // namespace varnek::tools

#endif
