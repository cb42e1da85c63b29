/*
 * Tests XXHashHasher as a streaming XXH3 64-bit hash. The digest depends only on the bytes fed so
 * far, not on how the updates split them, and reading it does not end the stream.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <xxhash.h>

#include "XXHashHasher.h"

namespace {

TEST(XXHashHasher, EmptyStreamGivesThePublishedDigest)
{
    XXHashHasher hasher;
    EXPECT_EQ(hasher.digest(), 0x2D06800538D394C2ull);
}

TEST(XXHashHasher, DigestOfAbcDoesNotDependOnTheSplit)
{
    XXHashHasher whole;
    whole.update("abc", 3);
    EXPECT_EQ(whole.digest(), 0x78AF5F94892F3950ull);

    XXHashHasher split;
    split.update("a", 1);
    // After only "a" the digest must differ, so a digest that ignored later updates would fail
    // below.
    EXPECT_NE(split.digest(), 0x78AF5F94892F3950ull);
    split.update("bc", 2);  // reading the digest does not end the stream
    EXPECT_EQ(split.digest(), 0x78AF5F94892F3950ull);

    XXHashHasher withEmptyUpdate;
    withEmptyUpdate.update("ab", 2);
    // A zero-length update with a null pointer changes nothing.
    withEmptyUpdate.update(nullptr, 0);
    withEmptyUpdate.update("c", 1);
    EXPECT_EQ(withEmptyUpdate.digest(), 0x78AF5F94892F3950ull);
}

TEST(XXHashHasher, LongInputSplitAnywhereMatchesTheOneShotHash)
{
    // Long enough to cross the hash's internal block and buffer boundaries.
    std::vector<uint8_t> data(1100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 131 + 7);
    const uint64_t expected = XXH3_64bits(data.data(), data.size());
    // A cut of 0 makes the first update empty. The last cut is 1092, because 1100 is not a
    // multiple of 13.
    for (size_t cut = 0; cut <= data.size(); cut += 13) {
        XXHashHasher hasher;
        hasher.update(data.data(), cut);
        hasher.update(data.data() + cut, data.size() - cut);
        EXPECT_EQ(hasher.digest(), expected) << "cut at " << cut;
    }
}

}  // namespace
