/*
 * Checks that unpacking reads one length-prefixed entry per player without reading past the data,
 * and that packing appends a length byte and then the bytes.
 */
#include <gtest/gtest.h>

#include "PlayerOrders.h"

namespace {

struct UnpackCase {
    PackedFrameOrders packed;
    size_t numPlayers;
    FrameOrders expected;
};

TEST(PlayerOrders, UnpackingReadsOneEntryPerPlayerAndNeverPastTheEnd)
{
    // A short entry keeps the bytes that are present, missing players get empty entries, and bytes
    // after the last player's entry are ignored.
    const UnpackCase cases[] = {
        {{2, 0xA1, 0xB2, 0}, 2, {{0xA1, 0xB2}, {}}},
        {{1, 5, 0, 9, 9, 9}, 2, {{5}, {}}},  // bytes after the last entry are ignored
        {{}, 2, {{}, {}}},                   // missing entries are empty
        {{1, 5}, 3, {{5}, {}, {}}},
        {{4, 1, 2}, 2, {{1, 2}, {}}},  // an overrunning entry keeps what is there
        {{0, 3}, 2, {{}, {}}},
        {{7}, 1, {{}}},
        {{1, 2}, 0, {}},
    };
    for (const UnpackCase& c : cases)
        EXPECT_EQ(unpackFrameOrders(c.packed, c.numPlayers), c.expected) << "players " << c.numPlayers;
}

TEST(PlayerOrders, PackingAppendsLengthAndBytes)
{
    PackedFrameOrders packed;
    packPlayerOrders({}, packed);
    EXPECT_EQ(packed, PackedFrameOrders{0});
    packPlayerOrders({7, 9}, packed);
    EXPECT_EQ(packed, (PackedFrameOrders{0, 2, 7, 9}));

    // 255 bytes is the longest entry whose length fits in the single length byte.
    PlayerOrders longest(255, 0x5A);
    PackedFrameOrders packedLongest;
    packPlayerOrders(longest, packedLongest);
    EXPECT_EQ(unpackFrameOrders(packedLongest, 1), FrameOrders{longest});
}

}  // namespace
