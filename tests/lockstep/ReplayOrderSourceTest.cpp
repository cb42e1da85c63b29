/*
 * Tests ReplayOrderSource on a two-player recording. Each frame comes from chunk n minus the
 * delay, and past the recording's end every frame is empty. Each echo is the local player's entry
 * of chunk n, except on finished calls. The constructor refuses player counts that differ from the
 * recording's, local indices out of range, and delays outside 1 to 255.
 */
#include <stdexcept>
#include <tuple>

#include <gtest/gtest.h>

#include "Recording.h"
#include "ReplayOrderSource.h"

namespace {

Recording twoPlayerRecording()
{
    GameRecord info;
    info.ids = {{1}, {2}};
    info.names = {"a", "b"};
    info.slots = {0, 1};
    info.reportedResults = {{}, {}};
    // Chunks for two players: {10},{} then {},{20} then {30,31},{40}.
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
    // Frames lag the chunks by three calls, and echoes follow chunk n for player 1: {} at call 0,
    // {20} at call 1, nothing at finished call 2.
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
        // The preset 99 shows that every call overwrites the echo.
        PlayerOrders echo{99};
        ASSERT_TRUE(source.exchange(steps[call].finished, {5}, frame, echo));
        EXPECT_EQ(frame, steps[call].frame) << "call " << call;
        EXPECT_EQ(echo, steps[call].echo) << "call " << call;
    }
}

TEST(ReplayOrderSource, FifteenDelayFramesBeforeChunkZero)
{
    // One player and a single chunk carrying {42}.
    Recording recording(std::vector<PackedFrameOrders>{{1, 42}}, GameRecord{{}, true, 0, {{}}, {""}, {0}, {{}}});
    ReplayOrderSource source(&recording, 0, 1, 15);
    FrameOrders frame;
    PlayerOrders echo;
    // The first 15 calls are delay frames and return empty entries.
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
    // Player counts other than the recording's two are refused, as are local indices 2 and -1 and
    // delays 0 and 256.
    const std::tuple<int, int, int> refused[] = {{0, 0, 15},  {1, 0, 15}, {3, 0, 15}, {2, 2, 15},
                                                 {2, -1, 15}, {2, 0, 0},  {2, 0, 256}};
    for (const auto& [players, local, delay] : refused)
        EXPECT_THROW(ReplayOrderSource(&recording, local, players, delay), std::runtime_error)
            << players << " " << local << " " << delay;
    EXPECT_NO_THROW(ReplayOrderSource(&recording, 1, 2, 35));
}

}  // namespace
