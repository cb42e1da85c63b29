/*
 * Checks the fixed-point sine table and its readers: the table holds one quarter wave scaled to
 * 2147483647, sineOf and cosineOf map a 16-bit heading onto it with each quarter's sign, and
 * alongHeading scales a length by those values into a FixedVector.
 */
#include "SineTable.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include <gtest/gtest.h>

namespace {

// Entry i is sin(i·π/256) × 2147483647 rounded to nearest, so entry 64 is the 45° value and the
// last entry is the peak of the wave.
TEST(SineTable, EntriesAreTheRoundedQuarterWave)
{
    EXPECT_EQ(sineTable.front(), 0);
    EXPECT_EQ(sineTable[64], 1518500249);
    EXPECT_EQ(sineTable.back(), 2147483647);
    for (size_t i = 0; i < sineTable.size(); ++i) {
        const long double exact =
            std::sin(static_cast<long double>(i) * std::numbers::pi_v<long double> / 256) * 2147483647.0L;
        EXPECT_EQ(sineTable[i], static_cast<int32_t>(std::llround(exact))) << i;
    }
}

TEST(SineTable, QuartersReadTheTableWithTheirSigns)
{
    struct Case {
        uint16_t heading;
        int32_t sine, cosine;
    };
    // 65536 heading units make a full turn, so 0x4000 is a quarter turn and 0x2000 the 45° point.
    const Case cases[] = {
        {0x0000, 0, 2147483647},
        {0x4000, 2147483647, 0},
        {0x8000, 0, -2147483647},
        {0xC000, -2147483647, 0},
        {0x2000, 1518500249, 1518500249},
        {0x6000, 1518500249, -1518500249},
        {0xA000, -1518500249, -1518500249},
        {0xE000, -1518500249, 1518500249},
        // Steps of 128: the offset within a step is not interpolated.
        {0x007F, 0, 2147321945},
        {0x0080, 26352928, 2147321945},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sineOf(c.heading), c.sine) << c.heading;
        EXPECT_EQ(cosineOf(c.heading), c.cosine) << c.heading;
    }
    // For every heading, cosine must equal the sine a quarter turn on, and sine must negate half a
    // turn on; the casts wrap each sum back into 16 bits.
    for (uint32_t h = 0; h < 65536; ++h) {
        const auto heading = static_cast<uint16_t>(h);
        ASSERT_EQ(cosineOf(heading), sineOf(static_cast<uint16_t>(heading + 0x4000))) << h;
        ASSERT_EQ(sineOf(heading), -sineOf(static_cast<uint16_t>(heading + 0x8000))) << h;
    }
}

TEST(SineTable, VectorsAlongAHeadingTruncateTowardsZero)
{
    struct Case {
        uint16_t heading;
        int32_t length;
        FixedVector vector;
    };
    // Truncation towards zero: 100 × 1518500249 / 2147483647 is 70.71, giving 70, and 102400 at
    // 0x2000 gives 72407.7, giving 72407.
    const Case cases[] = {
        {0x0000, 100, {100, 0}},  {0x4000, 100, {0, 100}},  {0x2000, 100, {70, 70}},          {0x6000, 100, {-70, 70}},
        {0x8000, 100, {-100, 0}}, {0xE000, 100, {70, -70}}, {0x2000, 102400, {72407, 72407}}, {0x0000, -55, {-55, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(alongHeading(c.heading, c.length), c.vector) << c.heading;
}

}  // namespace
