#include "core/fixed4.h"

#include <limits>

namespace varnek {

std::optional<Fixed4> add(Fixed4 a, Fixed4 b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a.count, b.count, &sum))
        return std::nullopt;
    return Fixed4{sum};
}

std::optional<Fixed4> subtract(Fixed4 a, Fixed4 b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a.count, b.count, &difference))
        return std::nullopt;
    return Fixed4{difference};
}

std::optional<Fixed4> multiply(Fixed4 a, Fixed4 b) {
    // Two counts of at most 2^63 multiply to less than 2^126: no overflow here.
    const __int128 product = static_cast<__int128>(a.count) * b.count;
    __int128 quotient = product / Fixed4::kScale;
    const __int128 remainder = product % Fixed4::kScale;
    if (remainder >= Fixed4::kScale / 2)
        ++quotient;
    else if (remainder <= -Fixed4::kScale / 2)
        --quotient;
    if (quotient > std::numeric_limits<std::int64_t>::max() ||
        quotient < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return Fixed4{static_cast<std::int64_t>(quotient)};
}

} // namespace varnek
