/*
 * Checks the binary form of GameRecord: serializeGameRecord writes the fields in a fixed order,
 * and readGameRecord parses them back and refuses truncated or oversized input. Also checks how
 * agreedResult picks one result from the players' reports.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ByteReader.h"
#include "ByteWriter.h"
#include "GameBuilders.h"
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

// Each vector or string starts with an 8-byte little-endian count. completed takes one byte and
// time takes 8 little-endian bytes. Each slot takes 2 little-endian bytes, so 0x0203 becomes 3, 2.
// Each id is itself a counted byte list.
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
    // Reading stops after reportedResults and leaves the appended byte unread.
    EXPECT_EQ(in.remaining(), 1u);
}

TEST(GameRecord, AnyNonZeroCompletedByteIsTrue)
{
    std::vector<uint8_t> bytes = sampleBytes;
    // Offset 10 is the completed byte, after the 8-byte count and the two config bytes.
    bytes[10] = 2;
    ByteReader in(bytes);
    GameRecord decoded;
    ASSERT_TRUE(readGameRecord(in, decoded));
    EXPECT_TRUE(decoded.completed);
}

TEST(GameRecord, EveryTruncationIsRefused)
{
    // Every proper prefix, the empty one included, must be refused.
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
        // A refused count must not have grown ids to the size it claims.
        EXPECT_LE(decoded.ids.size(), 1u);
    }
}

TEST(GameRecord, ReportedResultsAgreeOnlyWhenEveryReportIsTheSame)
{
    const std::vector<uint8_t> x = resultBlob({{5}, {3}});
    const std::vector<uint8_t> y = resultBlob({{5}, {4}});
    std::vector<uint8_t> longer = x;
    longer.push_back(0);
    struct Case {
        std::string name;
        std::vector<std::vector<uint8_t>> reported;
        std::optional<std::vector<uint8_t>> expected;
    };
    // Empty reports are skipped, and all remaining reports must be byte-identical. With none left
    // there is no agreed result.
    const std::vector<Case> cases = {
        {"same with a gap", {x, {}, x}, x},
        {"one report", {{}, y}, y},
        {"different bytes", {x, y}, std::nullopt},
        {"different lengths", {x, longer}, std::nullopt},
        {"only empty reports", {{}, {}}, std::nullopt},
        {"no reports", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRecord record;
        record.reportedResults = c.reported;
        EXPECT_EQ(record.agreedResult(), c.expected);
    }
}

}  // namespace
