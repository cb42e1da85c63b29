/*
 * Tests HashFeed, which turns values into little-endian bytes for a hasher. RecordingHasher keeps
 * those bytes so the exact sequence can be compared. XXHashHasher checks that feeding an array
 * gives the same digest as hashing the same bytes in one call.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <xxhash.h>

#include "HashFeed.h"
#include "RecordingHasher.h"
#include "XXHashHasher.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(HashFeed, FeedsEachValueAsItsLittleEndianBytes)
{
    RecordingHasher recorder;
    HashFeed feed(recorder);
    feed.feed(int32_t{-2});
    feed.feed(uint8_t{7});
    // A bool feeds a single byte, 1 or 0.
    feed.feed(true);
    feed.feed(false);
    feed.feed(int16_t{0x0102});
    feed.feed(uint64_t{0x0102030405060708});
    const Bytes expected{0xFE, 0xFF, 0xFF, 0xFF, 7, 1, 0, 0x02, 0x01, 8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(recorder.bytes(), expected);
}

TEST(HashFeed, AnArrayFeedsLikeItsValuesOneByOne)
{
    // Longer than one buffered update.
    std::vector<uint32_t> values(10000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<uint32_t>(i * 2654435761u);
    RecordingHasher each;
    HashFeed eachFeed(each);
    for (uint32_t value : values)
        eachFeed.feed(value);
    RecordingHasher all;
    HashFeed(all).feedEach(values);
    EXPECT_EQ(all.bytes(), each.bytes());

    XXHashHasher hasher;
    // The 10000 values give 40000 bytes, which XXH3_64bits hashes in one call for comparison.
    HashFeed(hasher).feedEach(values);
    EXPECT_EQ(hasher.digest(), XXH3_64bits(each.bytes().data(), each.bytes().size()));
}

}  // namespace
