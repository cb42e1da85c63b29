#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ByteReader.h"
#include "ByteWriter.h"
#include "GameRecord.h"

namespace {

GameRecord sampleRecord()
{
    GameRecord record;
    record.gameConfig = {0xAA, 0xBB};
    record.completed = true;
    record.time = 0x0102030405060708ull;
    record.ids = {{1, 2}};
    record.names = {"Al"};
    record.slots = {0x0203};
    record.reportedResults = {{}};
    return record;
}

const std::vector<uint8_t> sampleBytes = {
    2, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB,                              // gameConfig
    1,                                                               // completed
    8, 7, 6, 5, 4, 3, 2, 1,                                          // time
    1, 0, 0, 0, 0, 0, 0, 0, 2,    0,    0, 0, 0, 0, 0, 0, 1,   2,    // ids
    1, 0, 0, 0, 0, 0, 0, 0, 2,    0,    0, 0, 0, 0, 0, 0, 'A', 'l',  // names
    1, 0, 0, 0, 0, 0, 0, 0, 3,    2,                                 // slots
    1, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0,            // reportedResults
};

TEST(GameRecord, EncodesFieldByFieldInLittleEndian)
{
    ByteWriter out;
    serializeGameRecord(sampleRecord(), out);
    EXPECT_EQ(out.bytes(), sampleBytes);
}

TEST(GameRecord, DecodesWhatItEncodesAndIgnoresTrailingBytes)
{
    std::vector<uint8_t> bytes = sampleBytes;
    bytes.push_back(0x77);
    ByteReader in(bytes);
    GameRecord decoded;
    ASSERT_TRUE(readGameRecord(in, decoded));
    EXPECT_EQ(decoded, sampleRecord());
    EXPECT_EQ(in.remaining(), 1u);
}

TEST(GameRecord, AnyNonZeroCompletedByteIsTrue)
{
    std::vector<uint8_t> bytes = sampleBytes;
    bytes[10] = 2;
    ByteReader in(bytes);
    GameRecord decoded;
    ASSERT_TRUE(readGameRecord(in, decoded));
    EXPECT_TRUE(decoded.completed);
}

TEST(GameRecord, EveryTruncationIsRefused)
{
    for (size_t length = 0; length < sampleBytes.size(); ++length) {
        ByteReader in(sampleBytes.data(), length);
        GameRecord decoded;
        EXPECT_FALSE(readGameRecord(in, decoded)) << "length " << length;
    }
}

TEST(GameRecord, CountsLargerThanTheRestAreRefusedBeforeAllocating)
{
    // Offsets of the id count and of the id's own length.
    for (size_t offset : {19u, 27u}) {
        std::vector<uint8_t> bytes = sampleBytes;
        for (size_t i = 0; i < 8; ++i)
            bytes[offset + i] = 0xFF;
        ByteReader in(bytes);
        GameRecord decoded;
        EXPECT_FALSE(readGameRecord(in, decoded)) << "offset " << offset;
        EXPECT_LE(decoded.ids.size(), 1u);
    }
}

TEST(ByteReader, VectorsResizeFirstAndKeepWhatDecodedBeforeAShortfall)
{
    const std::vector<uint8_t> bytes = {3, 0, 0, 0, 0, 0, 0, 0, 1,   0, 0, 0, 0, 0, 0, 0, 'a',
                                        9, 0, 0, 0, 0, 0, 0, 0, 'b', 0, 0, 0, 0, 0, 0, 0};
    ByteReader in(bytes);
    std::vector<std::string> values;
    EXPECT_FALSE(in.readSizedStringVector(values));
    EXPECT_EQ(values, (std::vector<std::string>{"a", "", ""}));
}

TEST(ByteReader, ACountTheBytesCannotHoldLeavesTheVectorAsItWas)
{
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
