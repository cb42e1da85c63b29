/*
 * Tests the packed frame-order format and two order sources that need no network. In the packed
 * format, each player's entry is a length byte followed by that many order bytes. Unpacking reads
 * one entry per player and pads missing or cut-short entries. LocalOnlyOrderSource returns the
 * local player's orders after a fixed delay and can record one packed entry per exchange.
 * ReplayOrderSource feeds a Recording's chunks back after the delay and echoes the local player's
 * recorded entry. Both sources reject player counts, local indices and delays that are out of
 * range.
 */
#include <stdexcept>
#include <tuple>

#include <gtest/gtest.h>

#include "LocalOnlyOrderSource.h"
#include "PlayerOrders.h"
#include "Recording.h"
#include "ReplayOrderSource.h"

namespace {

// One unpacking case: the packed bytes, the player count to read, and the frame expected.
struct UnpackCase {
    PackedFrameOrders packed;
    size_t numPlayers;
    FrameOrders expected;
};

TEST(UnpackFrameOrders, ReadsOneEntryPerPlayerAndNeverPastTheEnd)
{
    // Traces: {4,1,2} claims four bytes but only two follow, so player 0 gets {1,2}. In {0,3},
    // player 1's length 3 has no bytes behind it, so the entry is empty. With zero players,
    // nothing is read.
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

TEST(PackPlayerOrders, AppendsLengthAndBytes)
{
    PackedFrameOrders packed;
    // Empty orders still append a single zero length byte.
    packPlayerOrders({}, packed);
    EXPECT_EQ(packed, PackedFrameOrders{0});
    packPlayerOrders({7, 9}, packed);
    EXPECT_EQ(packed, (PackedFrameOrders{0, 2, 7, 9}));

    // 255 is the largest count one length byte can hold; it must survive a round trip.
    PlayerOrders longest(255, 0x5A);
    PackedFrameOrders packedLongest;
    packPlayerOrders(longest, packedLongest);
    EXPECT_EQ(unpackFrameOrders(packedLongest, 1), FrameOrders{longest});
}

TEST(LocalOnlyOrderSource, OrdersComeOutAfterTheDelay)
{
    // Two players with local index 1 and delay 15, without recording. Player 0 never gets orders,
    // and player 1 sees each step's orders 15 steps later.
    LocalOnlyOrderSource source(2, 1, 15, false);
    for (int step = 0; step < 20; ++step) {
        FrameOrders frame;
        PlayerOrders echo;
        PlayerOrders given{static_cast<uint8_t>(step + 1)};
        ASSERT_TRUE(source.exchange(false, given, frame, echo));
        ASSERT_EQ(frame.size(), 2u);
        EXPECT_TRUE(frame[0].empty());
        PlayerOrders expected;
        // Example: step 15 returns step 0's orders, {15 - 15 + 1} = {1}.
        if (step >= 15)
            expected = {static_cast<uint8_t>(step - 15 + 1)};
        EXPECT_EQ(frame[1], expected) << "step " << step;
        // The echo is the orders given at this step, unaffected by the delay.
        EXPECT_EQ(echo, given);
    }
}

TEST(LocalOnlyOrderSource, RecordsOnePackedEntryPerExchange)
{
    // One player, delay 1, with recording on.
    LocalOnlyOrderSource source(1, 0, 1, true);
    FrameOrders frame;
    PlayerOrders echo;
    source.exchange(false, {}, frame, echo);
    source.exchange(false, {1, 7}, frame, echo);
    // With delay 1, this call returns the empty orders given on the first call.
    EXPECT_EQ(frame, FrameOrders{{}});
    source.exchange(true, {}, frame, echo);
    EXPECT_EQ(frame, (FrameOrders{{1, 7}}));

    // Each exchange records one packed entry, the finished one included: the empty entry as {0},
    // and {1,7} as {2,1,7}.
    std::vector<PackedFrameOrders> expected{{0}, {2, 1, 7}, {0}};
    EXPECT_EQ(source.takeRecordedFrames(), expected);
    // Taking the frames empties the buffer, so a second take returns nothing.
    EXPECT_TRUE(source.takeRecordedFrames().empty());
    source.exchange(true, {}, frame, echo);
    EXPECT_EQ(source.takeRecordedFrames(), std::vector<PackedFrameOrders>{{0}});
}

TEST(LocalOnlyOrderSource, RefusesImpossibleSettings)
{
    // Refused: no players, a local index outside the player range, a delay outside 1 to 255, and
    // recording with more than one player.
    const std::tuple<int, int, int, bool> refused[] = {
        {0, 0, 15, false}, {2, 2, 15, false},  {2, -1, 15, false}, {1, 0, 0, false},
        {1, 0, -3, false}, {1, 0, 256, false}, {2, 0, 15, true},
    };
    for (const auto& [players, local, delay, record] : refused)
        EXPECT_THROW(LocalOnlyOrderSource(players, local, delay, record), std::runtime_error)
            << players << " " << local << " " << delay << " " << record;
    EXPECT_NO_THROW(LocalOnlyOrderSource(1, 0, 255, true));
    EXPECT_NO_THROW(LocalOnlyOrderSource(4, 3, 1, false));
}

TEST(LocalOnlyOrderSourceDeathTest, TakingFramesWithoutRecordingIsAnInvariantBreach)
{
    LocalOnlyOrderSource source(1, 0, 15, false);
    // takeRecordedFrames without recording hits an assertion on record_, which the death test
    // matches.
    EXPECT_DEATH(source.takeRecordedFrames(), "Expression: record_");
}

Recording twoPlayerRecording()
{
    GameRecord info;
    info.ids = {{1}, {2}};
    info.names = {"a", "b"};
    info.slots = {0, 1};
    info.reportedResults = {{}, {}};
    // Chunks unpacked for two players: {10},{} then {},{20} then {30,31},{40}.
    return Recording({{1, 10, 0}, {0, 1, 20}, {2, 30, 31, 1, 40}}, info);
}

TEST(ReplayOrderSource, DelaysTheChunksAndEchoesTheLocalEntryOfEachStep)
{
    Recording recording = twoPlayerRecording();
    // Local index 1, two players, delay 3.
    ReplayOrderSource source(&recording, 1, 2, 3);
    struct Step {
        bool finished;
        FrameOrders frame;
        PlayerOrders echo;
    };
    // Call n echoes player 1's entry of chunk n, unless that call is finished. Frames come from
    // chunk n-3, and are empty before chunk 0 and past the last chunk.
    const Step steps[] = {
        {false, {{}, {}}, {}},                          // call 0: chunk 0's local entry is empty
        {false, {{}, {}}, {20}}, {true, {{}, {}}, {}},  // a finished game gets no echo
        {false, {{10}, {}}, {}},                        // call 3 = delay: chunk 0
        {false, {{}, {20}}, {}}, {false, {{30, 31}, {40}}, {}},
        {false, {{}, {}}, {}},  // past the recording's end: empty, never a stall
        {false, {{}, {}}, {}},
    };
    for (size_t call = 0; call < std::size(steps); ++call) {
        FrameOrders frame;
        // The echo starts as 99 to show that exchange replaces it, including with an empty one.
        PlayerOrders echo{99};
        // Replay always succeeds and ignores the orders given to it.
        ASSERT_TRUE(source.exchange(steps[call].finished, {5}, frame, echo));
        EXPECT_EQ(frame, steps[call].frame) << "call " << call;
        EXPECT_EQ(echo, steps[call].echo) << "call " << call;
    }
}

TEST(ReplayOrderSource, FifteenDelayFramesBeforeChunkZero)
{
    Recording recording(std::vector<PackedFrameOrders>{{1, 42}}, GameRecord{{}, true, 0, {{}}, {""}, {0}, {{}}});
    ReplayOrderSource source(&recording, 0, 1, 15);
    FrameOrders frame;
    PlayerOrders echo;
    // A delay of 15 gives 15 empty frames before chunk 0 is played.
    for (int call = 0; call < 15; ++call) {
        source.exchange(false, {}, frame, echo);
        EXPECT_EQ(frame, FrameOrders{{}}) << "call " << call;
    }
    source.exchange(false, {}, frame, echo);
    EXPECT_EQ(frame, FrameOrders{{42}});
}

TEST(ReplayOrderSource, RefusesImpossibleSettings)
{
    Recording recording = twoPlayerRecording();
    // Zero, one or three players are refused because the recording holds two. A bad local index or
    // a delay outside 1 to 255 is refused as well.
    const std::tuple<int, int, int> refused[] = {{0, 0, 15},  {1, 0, 15}, {3, 0, 15}, {2, 2, 15},
                                                 {2, -1, 15}, {2, 0, 0},  {2, 0, 256}};
    for (const auto& [players, local, delay] : refused)
        EXPECT_THROW(ReplayOrderSource(&recording, local, players, delay), std::runtime_error)
            << players << " " << local << " " << delay;
    EXPECT_NO_THROW(ReplayOrderSource(&recording, 1, 2, 35));
}

}  // namespace
