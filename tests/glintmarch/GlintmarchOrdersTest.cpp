/*
 * Checks the byte form of player orders. encodeOrder writes one MarchlingOrder or WalkSpeedOrder
 * as a head byte followed by little-endian fields. decodeOrder reads exactly one order from a
 * ByteReader and leaves any following bytes unread. The tests pin exact bytes, round-trip every
 * activity, trigger, id choice and speed, and require that truncated input, unknown heads and
 * out-of-range fields decode to nothing.
 */
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "ByteReader.h"
#include "glintmarch/GlintmarchOrders.h"
#include "glintmarch/OrderCodes.h"

namespace {

// Result of one decode: the order, if there is one, and how many bytes it consumed.
struct Decoded {
    std::optional<GlintmarchOrder> order;
    size_t used = 0;
};

Decoded decode(const std::vector<uint8_t>& bytes)
{
    ByteReader reader(bytes);
    Decoded decoded;
    decoded.order = decodeOrder(reader);
    // Consumed bytes are the input length minus what the reader still holds; tests compare this
    // with the encoded length to show that trailing bytes stay unread.
    decoded.used = bytes.size() - reader.remaining();
    return decoded;
}

TEST(GlintmarchOrdersTest, EncodesEachKindLittleEndian)
{
    // Without an id, a marchling order is head 0x00, then index 0x0102 as 0x02 0x01, then the
    // activity and trigger bytes. An id sets head bit 0x80 and puts two little-endian id bytes
    // before the activity, making seven bytes in all.
    EXPECT_EQ(encodeOrder(MarchlingOrder{0x0102, std::nullopt, activityDigSideways, triggerBlocked}),
              (PlayerOrders{0x00, 0x02, 0x01, 0x05, 0x01}));
    EXPECT_EQ(encodeOrder(MarchlingOrder{0x0102, uint16_t{0x1234}, activityBlock, triggerTurned}),
              (PlayerOrders{0x80, 0x02, 0x01, 0x34, 0x12, 0x03, 0x03}));
    EXPECT_EQ(encodeOrder(WalkSpeedOrder{3}), (PlayerOrders{0x01, 0x03}));
}

TEST(GlintmarchOrdersTest, DecodesOneOrderAndLeavesTheBytesAfterIt)
{
    // The two bytes after the five-byte order must be left for the next decode, so used stays 5.
    Decoded marchling = decode({0x00, 0x01, 0x00, 0x05, 0x01, 0xAA, 0xBB});
    ASSERT_TRUE(marchling.order);
    const auto& order = std::get<MarchlingOrder>(*marchling.order);
    EXPECT_EQ(order.index, 1);
    EXPECT_FALSE(order.id);
    EXPECT_EQ(order.activity, activityDigSideways);
    EXPECT_EQ(order.trigger, triggerBlocked);
    EXPECT_EQ(marchling.used, 5u);

    Decoded withId = decode({0x80, 0x02, 0x01, 0x34, 0x12, 0x03, 0x00});
    ASSERT_TRUE(withId.order);
    EXPECT_EQ(std::get<MarchlingOrder>(*withId.order).index, 0x0102);
    EXPECT_EQ(std::get<MarchlingOrder>(*withId.order).id, uint16_t{0x1234});
    EXPECT_EQ(withId.used, 7u);

    // The top bit of a walk-speed order's head means nothing.
    for (uint8_t head : {uint8_t{0x01}, uint8_t{0x81}}) {
        // The third byte, 0x09, stays unread because a walk-speed order is only a head and one
        // speed byte.
        Decoded speed = decode({head, 0x02, 0x09});
        ASSERT_TRUE(speed.order);
        EXPECT_EQ(std::get<WalkSpeedOrder>(*speed.order).speed, 2);
        EXPECT_EQ(speed.used, 2u);
    }
}

TEST(GlintmarchOrdersTest, EveryEncodedOrderDecodesToItself)
{
    for (uint8_t activity = 0; activity < activityCount; ++activity) {
        for (uint8_t trigger = 0; trigger < triggerCount; ++trigger) {
            // Both the no-id form and the largest id are tried, so the 0x80 head bit and all 16 id
            // bits must survive the round trip.
            for (std::optional<uint16_t> id : {std::optional<uint16_t>(), std::optional<uint16_t>(0xFFFF)}) {
                const MarchlingOrder order{0xBEEF, id, activity, trigger};
                const PlayerOrders bytes = encodeOrder(order);
                Decoded decoded = decode(bytes);
                ASSERT_TRUE(decoded.order);
                const auto& back = std::get<MarchlingOrder>(*decoded.order);
                EXPECT_EQ(back.index, order.index);
                EXPECT_EQ(back.id, order.id);
                EXPECT_EQ(back.activity, activity);
                EXPECT_EQ(back.trigger, trigger);
                EXPECT_EQ(decoded.used, bytes.size());
            }
        }
    }
    for (uint8_t speed = 0; speed <= maxWalkSpeed; ++speed) {
        Decoded decoded = decode(encodeOrder(WalkSpeedOrder{speed}));
        ASSERT_TRUE(decoded.order);
        EXPECT_EQ(std::get<WalkSpeedOrder>(*decoded.order).speed, speed);
    }
}

// Bytes no client sends, as a faulty or hostile peer might; every client refuses them alike.
TEST(GlintmarchOrdersTest, RefusesMalformedBytes)
{
    // The cases in order: empty input, three truncated marchling orders, an id order one byte
    // short, activities 0x07 and 0xFF, trigger 0x04, unknown heads 0x02 and 0x7F, a walk-speed
    // head with no speed, and speeds 0x04 and 0xFF.
    const std::vector<std::vector<uint8_t>> malformed{
        {},
        {0x00},
        {0x00, 0x01},
        {0x00, 0x01, 0x00, 0x03},
        {0x80, 0x01, 0x00, 0x00, 0x03, 0x00},
        {0x00, 0x01, 0x00, 0x07, 0x00},
        {0x00, 0x01, 0x00, 0xFF, 0x00},
        {0x00, 0x01, 0x00, 0x03, 0x04},
        {0x02, 0x01, 0x00, 0x03, 0x00},
        {0x7F},
        {0x01},
        {0x01, 0x04},
        {0x01, 0xFF},
    };
    for (const std::vector<uint8_t>& bytes : malformed)
        EXPECT_FALSE(decode(bytes).order) << testing::PrintToString(bytes);
}

}  // namespace
