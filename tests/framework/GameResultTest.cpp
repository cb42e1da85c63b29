/*
 * Checks the game result codec. The layout is a 32-bit frame, a 64-bit team count, then for each
 * team a 64-bit value count and its signed 64-bit values, then a 64-bit checksum, all
 * little-endian. Decoding a truncated or forged blob returns false but keeps the frame, teams and
 * values read so far. It stops at any count larger than the bytes left, before such a count could
 * lead to a large allocation.
 */
#include <vector>

#include <gtest/gtest.h>

#include "GameResult.h"
#include "WireWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

GameResult twoTeams()
{
    GameResult r;
    r.frame = 1200;
    r.teamScores = {{5}, {3, -7}};
    r.stateChecksum = 0x0123456789ABCDEFull;
    return r;
}

void expectSame(const GameResult& a, const GameResult& b)
{
    EXPECT_EQ(a.frame, b.frame);
    EXPECT_EQ(a.teamScores, b.teamScores);
    EXPECT_EQ(a.stateChecksum, b.stateChecksum);
}

TEST(GameResult, EncodesEveryFieldLittleEndian)
{
    const Bytes expected =
        WireWriter().u32(1200).u64(2).u64(1).i64(5).u64(2).i64(3).i64(-7).u64(0x0123456789ABCDEFull).bytes();
    // The size is 4 + 8 + (8 + 8) + (8 + 8 + 8) + 8 = 60 bytes: one team of one value and one team
    // of two.
    ASSERT_EQ(expected.size(), 60u);
    EXPECT_EQ(encodeGameResult(twoTeams()), expected);

    GameResult decoded;
    EXPECT_TRUE(decodeGameResult(expected, decoded));
    expectSame(decoded, twoTeams());
}

TEST(GameResult, EmptyResultAndEmptyTeamsRoundTrip)
{
    GameResult noTeams;
    GameResult emptyTeam;
    emptyTeam.teamScores = {{}, {INT64_MIN, INT64_MAX}};
    emptyTeam.frame = UINT32_MAX;
    emptyTeam.stateChecksum = UINT64_MAX;
    for (const GameResult& r : {noTeams, emptyTeam}) {
        GameResult decoded;
        EXPECT_TRUE(decodeGameResult(encodeGameResult(r), decoded));
        expectSame(decoded, r);
    }
    // With no teams, only the frame, a zero team count and the checksum remain: 4 + 8 + 8 = 20
    // bytes.
    EXPECT_EQ(encodeGameResult(noTeams).size(), 20u);
}

// What a blob cut after n bytes must decode to: the frame once 4 bytes are there; a team
// once its value count is read and no larger than the bytes after it, with the values
// read so far; the checksum only at the end.
GameResult expectedPrefix(std::size_t n)
{
    GameResult r;
    if (n < 4)
        return r;
    r.frame = 1200;
    // The first team's count ends at byte 20. With a count of 1, the team is kept once a single
    // byte follows, because the count is compared with the remaining bytes, not with that number
    // divided by 8.
    if (n >= 21)
        r.teamScores.push_back({});
    if (n >= 28)
        r.teamScores[0].push_back(5);
    // The second team's count occupies bytes 28 to 36, and its count of 2 needs two bytes after
    // it, hence 38.
    if (n >= 38)
        r.teamScores.push_back({});
    if (n >= 44)
        r.teamScores[1].push_back(3);
    if (n >= 52)
        r.teamScores[1].push_back(-7);
    // The checksum fills the last eight bytes, 52 to 60, and only the full blob supplies it.
    if (n >= 60)
        r.stateChecksum = 0x0123456789ABCDEFull;
    return r;
}

TEST(GameResult, EveryTruncationDecodesWhatItHolds)
{
    const Bytes full = encodeGameResult(twoTeams());
    for (std::size_t n = 0; n <= full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        GameResult decoded;
        EXPECT_EQ(decodeGameResult(cut, decoded), n == full.size()) << "cut at " << n;
        expectSame(decoded, expectedPrefix(n));
    }
}

TEST(GameResult, BytesAfterTheChecksumAreIgnored)
{
    Bytes blob = encodeGameResult(twoTeams());
    blob.push_back(0xAA);
    const uint8_t* cursor = blob.data();
    std::size_t remaining = blob.size();
    GameResult decoded;
    EXPECT_TRUE(decodeGameResult(cursor, remaining, decoded));
    EXPECT_EQ(remaining, 1u);
    expectSame(decoded, twoTeams());
}

TEST(GameResult, ForgedCountsStopDecodingWithoutAllocating)
{
    struct Case {
        const char* what;
        uint64_t teamCount;
        uint64_t valueCount;
        std::size_t teamsKept;
    };
    // After the frame and team count, 16 bytes remain. A team count of 17 exceeds them, so no team
    // is read. A count of 16 passes, the one team with value 42 decodes, and the second team finds
    // no bytes. A value count of 9 exceeds the 8 bytes after it.
    const Case cases[] = {
        {"team count 2^64-1", UINT64_MAX, 1, 0},
        {"team count one above the remaining bytes", 17, 1, 0},
        {"team count within the bytes but more than they hold", 16, 1, 1},
        {"value count 2^64-1", 1, UINT64_MAX, 0},
        {"value count above the remaining bytes", 1, 9, 0},
    };
    for (const Case& c : cases) {
        const Bytes blob = WireWriter().u32(77).u64(c.teamCount).u64(c.valueCount).i64(42).bytes();
        GameResult decoded;
        EXPECT_FALSE(decodeGameResult(blob, decoded)) << c.what;
        EXPECT_EQ(decoded.frame, 77u) << c.what;
        EXPECT_EQ(decoded.teamScores.size(), c.teamsKept) << c.what;
        EXPECT_EQ(decoded.stateChecksum, 0u) << c.what;
    }
}

}  // namespace
