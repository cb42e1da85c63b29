/*
 * Tests the steering order codec and the two values derived from an order: the velocity change it
 * adds and the order a pointer position gives. An order is eight bytes, x then y as 32-bit
 * little-endian integers. Decoding rejects anything shorter and clamps each axis to ±16384.
 */
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "snarvels/SnarvelsOrders.h"

namespace {

TEST(SnarvelsOrders, EncodesXThenYLittleEndian)
{
    // 16384 is 0x4000, so its low byte 0x00 comes first, then 0x40; -1 fills all four of its bytes
    // with 0xFF.
    EXPECT_EQ(encodeSteeringOrder({16384, -1}), (PlayerOrders{0x00, 0x40, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(decodeSteeringOrder(encodeSteeringOrder({-16384, 123})), (SteeringOrder{-16384, 123}));
}

TEST(SnarvelsOrders, DecodesOnlyWholeOrdersAndClampsWhatPeersSend)
{
    const PlayerOrders full = encodeSteeringOrder({100, -200});
    for (size_t length = 0; length < steeringOrderSize; ++length) {
        SCOPED_TRACE(length);
        // Every prefix, from empty up to seven bytes, decodes to nothing.
        EXPECT_EQ(decodeSteeringOrder(PlayerOrders(full.begin(), full.begin() + static_cast<long>(length))),
                  std::nullopt);
    }
    PlayerOrders longer = full;
    longer.insert(longer.end(), {0xAA, 0xBB, 0xCC, 0xDD});
    // Bytes past the eighth are ignored.
    EXPECT_EQ(decodeSteeringOrder(longer), (SteeringOrder{100, -200}));

    struct Case {
        int32_t x, y;
        SteeringOrder decoded;
    };
    // Values beyond ±16384, as far as INT32_MAX and INT32_MIN, are pulled to the bound; values
    // inside it pass unchanged.
    const Case cases[] = {
        {INT32_MAX, INT32_MIN, {16384, -16384}},
        {16385, -16385, {16384, -16384}},
        {16384, -16384, {16384, -16384}},
        {0, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(decodeSteeringOrder(encodeSteeringOrder({c.x, c.y})), c.decoded);
    }
}

TEST(SnarvelsOrders, AddsAtMost128PerAxisTruncatedTowardZero)
{
    struct Case {
        int32_t order;
        int32_t added;
    };
    // The change is the order divided by 128, truncated toward zero: 16384 gives 128, 16383 gives
    // 127, and both -100 and 127 give 0.
    const Case cases[] = {{16384, 128}, {-16384, -128}, {-100, 0}, {127, 0}, {128, 1}, {-8192, -64}, {16383, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        EXPECT_EQ(steeringVelocityChange({c.order, -c.order}), (FixedVector{c.added, -c.added}));
    }
}

TEST(SnarvelsOrders, PointerOffsetFromTheCentreOverHalfTheShorterSide)
{
    struct Case {
        float x, y;
        SteeringOrder order;
    };
    // A 1280 x 720 window: half the shorter side is 360 pixels.
    const Case cases[] = {
        {640.0f, 360.0f, {0, 0}},       {1279.0f, 360.0f, {16384, 0}}, {0.0f, 0.0f, {-16384, -16384}},
        {820.0f, 540.0f, {8192, 8192}}, {640.0f, 719.0f, {0, 16338}},  {460.0f, 270.0f, {-8192, -4096}},
    };
    // Offsets are divided by 360, scaled to 16384 and clamped. For example, (820, 540) lies 180
    // right and 180 down, half of 360, so each axis is 8192; (640, 719) gives 359/360 of 16384,
    // which truncates to 16338.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(steeringFromPointer(c.x, c.y, 1280.0f, 720.0f), c.order);
    }
    // A window of zero size yields a zero order.
    EXPECT_EQ(steeringFromPointer(10.0f, 10.0f, 0.0f, 0.0f), (SteeringOrder{0, 0}));
}

}  // namespace
