/*
 * Checks the bytes SnarvelState::hash feeds a RecordingHasher: every head field in order, pinned
 * as a table, and that a nonzero reserved field lengthens the output from 24 to 28 bytes.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingHasher.h"
#include "snarvels/SnarvelState.h"

namespace {

TEST(SnarvelState, ChecksumBytesHoldEveryHeadFieldInOrder)
{
    SnarvelState head;
    head.position = {0x01020304, -2};
    head.velocity = {768, -1};
    head.heading = 0x9000;
    head.bounceCooldown = 2;
    RecordingHasher out;
    head.hash(out);
    EXPECT_EQ(out.bytes(),
              (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x03, 0x00, 0x00,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x90, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}));

    head.reserved = 7;
    RecordingHasher withReserved;
    head.hash(withReserved);
    ASSERT_EQ(withReserved.bytes().size(), 28u);
    EXPECT_EQ(withReserved.bytes()[23], 1);
    EXPECT_EQ(withReserved.bytes()[24], 7);
}

}  // namespace
