#include "core/fixed4.h"

#include <gtest/gtest.h>

#include <limits>

namespace varnek {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(Fixed4, SumsAndDifferencesAreExactUpToTheLimits) {
    EXPECT_EQ(add({1000}, {2000}), Fixed4{3000}); // 0.1 + 0.2 is 0.3
    EXPECT_EQ(add({kMax - 1}, {1}), Fixed4{kMax});
    EXPECT_EQ(add({kMax}, {1}), std::nullopt);
    EXPECT_EQ(add({kMin}, {-1}), std::nullopt);
    EXPECT_EQ(subtract({kMin + 1}, {1}), Fixed4{kMin});
    EXPECT_EQ(subtract({kMin}, {1}), std::nullopt);
    // Minus kMin would be one more than kMax.
    EXPECT_EQ(subtract({0}, {kMin}), std::nullopt);
    // 900000000000000 + 100000000000000 lies beyond 922337203685477.5807.
    EXPECT_EQ(add({9'000'000'000'000'000'000}, {1'000'000'000'000'000'000}), std::nullopt);
}

TEST(Fixed4, ProductsRoundToTheNearestTenThousandthHalvesAwayFromZero) {
    struct Row {
        std::int64_t a, b, product;
    } rows[] = {
        {12345, 12345, 15240}, // 1.2345 x 1.2345 = 1.52399025
        {1, 5000, 1},          // 0.0001 x 0.5 = 0.00005: half, away from zero
        {-1, 5000, -1},        // and the same below zero
        {1, 4999, 0},          // just under the half
        {3333, 30000, 9999},   // 0.3333 x 3
        {kMax, 10000, kMax},   // x 1
        {kMin, 10000, kMin},   {-20000, -30000, 60000}, // -2 x -3
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.a << " x " << row.b);
        // The raw product must be divided by 10000: 12345 x 12345 = 152399025, then 15239.9025,
        // rounded to 15240. For kMax x 10000 that raw product is beyond 64 bits although the
        // result fits.
        EXPECT_EQ(multiply({row.a}, {row.b}), Fixed4{row.product});
    }
}

TEST(Fixed4, ProductsBeyondTheRangeOverflow) {
    // 30000000 x 40000000
    EXPECT_EQ(multiply({300'000'000'000}, {400'000'000'000}), std::nullopt);
    EXPECT_EQ(multiply({kMin}, {-10000}), std::nullopt);
    EXPECT_EQ(multiply({kMax}, {kMax}), std::nullopt);
}

} // namespace
} // namespace varnek
