/*
 * Tests ByteReader, a cursor over a byte span. It covers fixed-width reads, which are big-endian
 * where the name says so and little-endian otherwise, views into the data, and length-prefixed
 * strings and vectors. Each failing read returns false. Most failing reads leave both cursor and
 * target untouched, but a string vector is resized before its elements are read.
 */
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ByteReader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The 18 bytes split as 4, 2, 4 and 8: FE FF FF FF read little-endian is -2, and FE FE followed by
// six FF is -0x0102.
TEST(ByteReader, ReadsBigEndianAndSignedValues)
{
    const Bytes data{0x01, 0x02, 0x03, 0x04, 0x29, 0xB1, 0xFE, 0xFF, 0xFF,
                     0xFF, 0xFE, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ByteReader in(data);
    uint32_t length = 0;
    uint16_t crc = 0;
    int32_t small = 0;
    int64_t wide = 0;
    ASSERT_TRUE(in.readU32BigEndian(length));
    ASSERT_TRUE(in.readU16BigEndian(crc));
    ASSERT_TRUE(in.readI32(small));
    ASSERT_TRUE(in.readI64(wide));
    EXPECT_EQ(length, 0x01020304u);
    EXPECT_EQ(crc, 0x29B1);
    EXPECT_EQ(small, -2);
    EXPECT_EQ(wide, -0x0102);
    EXPECT_EQ(in.remaining(), 0u);
}

// Neither 4-byte read fits in 3 bytes, and the failed first read does not advance the cursor, so
// the second read sees the same 3 bytes.
TEST(ByteReader, AValueThatRunsShortLeavesTheCursorAndTheTarget)
{
    const Bytes data{1, 2, 3};
    ByteReader in(data);
    uint32_t big = 99;
    int32_t little = 99;
    EXPECT_FALSE(in.readU32BigEndian(big));
    EXPECT_FALSE(in.readI32(little));
    EXPECT_EQ(big, 99u);
    EXPECT_EQ(little, 99);
    EXPECT_EQ(in.remaining(), 3u);
    EXPECT_EQ(in.cursor(), data.data());
}

TEST(ByteReader, AViewPointsIntoTheDataWithoutCopying)
{
    const Bytes data{5, 6, 7};
    ByteReader in(data);
    std::span<const uint8_t> view;
    ASSERT_TRUE(in.readView(2, view));
    EXPECT_EQ(view.data(), data.data());
    EXPECT_EQ(view.size(), 2u);
    // Only one byte is left, so this read fails and the earlier view stays as it was.
    EXPECT_FALSE(in.readView(2, view));
    EXPECT_EQ(view.data(), data.data());
    EXPECT_EQ(in.remaining(), 1u);
    ASSERT_TRUE(in.readView(0, view));
    EXPECT_EQ(view.size(), 0u);
}

TEST(ByteReader, VectorsResizeFirstAndKeepWhatDecodedBeforeAShortfall)
{
    // A u64 count of 3, a string of length 1, then a length of 9 with only 8 bytes behind it.
    const std::vector<uint8_t> bytes = {3, 0, 0, 0, 0, 0, 0, 0, 1,   0, 0, 0, 0, 0, 0, 0, 'a',
                                        9, 0, 0, 0, 0, 0, 0, 0, 'b', 0, 0, 0, 0, 0, 0, 0};
    ByteReader in(bytes);
    std::vector<std::string> values;
    EXPECT_FALSE(in.readSizedStringVector(values));
    EXPECT_EQ(values, (std::vector<std::string>{"a", "", ""}));
}

TEST(ByteReader, ACountTheBytesCannotHoldLeavesTheVectorAsItWas)
{
    // A count of 3 u16 values needs 6 bytes but only 5 remain, so the read fails before any
    // resize, unlike the string vector above.
    const std::vector<uint8_t> bytes = {3, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0x78, 0x56, 0xBC};
    ByteReader in(bytes);
    std::vector<uint16_t> values{7};
    EXPECT_FALSE(in.readU16Vector(values));
    EXPECT_EQ(values, std::vector<uint16_t>{7});
}

TEST(ByteReader, ShortSizedFieldLeavesTheCursorUnmoved)
{
    const std::vector<uint8_t> bytes = {5, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'};
    ByteReader in(bytes);
    std::string text = "keep";
    EXPECT_FALSE(in.readSizedString(text));
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(in.remaining(), bytes.size());
    uint64_t length = 0;
    EXPECT_TRUE(in.readU64(length));
    EXPECT_EQ(length, 5u);
}

}  // namespace
