/*
 * Checks that a skyvane order packs into one byte. The held keys take the low four bits, the first
 * flag takes 0x10 and the second 0x20. Decoding reads only the first byte, drops bits 6 and 7, and
 * yields nothing for empty input.
 */
#include "skyvanes/SkyvanesOrders.h"

#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

namespace {

TEST(SkyvanesOrders, EncodeOneByteOfKeysAndRequests)
{
    struct Case {
        SkyvanesOrder order;
        uint8_t byte;
    };
    // Worked example: turnRightBit | brakeBit gives 0x0A, and the first flag adds 0x10, making
    // 0x1A.
    const Case cases[] = {
        {{0, false, false}, 0x00},
        {{turnLeftBit | thrustBit, false, false}, 0x05},
        {{turnRightBit | brakeBit, true, false}, 0x1A},
        {{thrustBit, true, true}, 0x34},
        {{0, false, true}, 0x20},
        // Bits beyond the held keys are not keys.
        {{0xF3, false, false}, 0x03},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeSkyvanesOrder(c.order), PlayerOrders{c.byte});
}

TEST(SkyvanesOrders, DecodeReadsOnlyTheFirstByteAndIgnoresTheTopBits)
{
    EXPECT_EQ(decodeSkyvanesOrder({}), std::nullopt);
    EXPECT_EQ(decodeSkyvanesOrder({0xC0}), (SkyvanesOrder{0, false, false}));
    EXPECT_EQ(decodeSkyvanesOrder({0x35, 0x0A, 0xFF}), (SkyvanesOrder{0x05, true, true}));
    // Round trip over every byte, with a trailing 0x12 that must be ignored. Encoding the decoded
    // order gives back the byte with its top two bits cleared, for example 0xFF becomes 0x3F.
    for (int byte = 0; byte < 256; ++byte) {
        const std::optional<SkyvanesOrder> order = decodeSkyvanesOrder({static_cast<uint8_t>(byte), 0x12});
        ASSERT_TRUE(order);
        EXPECT_EQ(encodeSkyvanesOrder(*order), PlayerOrders{static_cast<uint8_t>(byte & 0x3F)}) << byte;
    }
}

}  // namespace
