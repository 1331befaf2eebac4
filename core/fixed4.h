#ifndef VARNEK_CORE_FIXED4_H
#define VARNEK_CORE_FIXED4_H

#include <cstdint>
#include <optional>

namespace varnek {

// Sums, differences and products are computed in fixed point with four
// decimal places, like a pocket calculator's register: 0.1 + 0.2 is exactly
// 0.3. The value is a signed 64-bit count of ten-thousandths, so it runs from
// -922,337,203,685,477.5808 to 922,337,203,685,477.5807. A result outside
// that range is not wrapped or clamped: it is an overflow, which the
// calculator shows as a failed computation, so every operation returns
// nothing on overflow.
struct Fixed4 {
    static constexpr std::int64_t kScale = 10000;

    std::int64_t count = 0; // ten-thousandths

    friend bool operator==(Fixed4 a, Fixed4 b) { return a.count == b.count; }
    friend bool operator!=(Fixed4 a, Fixed4 b) { return a.count != b.count; }
};

std::optional<Fixed4> add(Fixed4 a, Fixed4 b);
std::optional<Fixed4> subtract(Fixed4 a, Fixed4 b);
// The exact product rounded to the nearest ten-thousandth, halves away
// from zero.
std::optional<Fixed4> multiply(Fixed4 a, Fixed4 b);

} // namespace varnek

#endif
