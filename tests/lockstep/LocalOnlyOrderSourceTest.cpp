/*
 * Checks LocalOnlyOrderSource, built from a player count, the local player's index, a delay and a
 * record flag. Each exchange echoes the submitted orders and plays them back in the local player's
 * slot after the delay, with the other slots empty. With recording on it keeps one packed frame
 * per exchange, which takeRecordedFrames hands out.
 */
#include <stdexcept>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "LocalOnlyOrderSource.h"
#include "PlayerOrders.h"

namespace {

TEST(LocalOnlyOrderSource, OrdersComeOutAfterTheDelay)
{
    LocalOnlyOrderSource source(2, 1, 15, false);
    for (int step = 0; step < 20; ++step) {
        FrameOrders frame;
        PlayerOrders echo;
        // The orders of step s are {s + 1}, so the first ones, {1}, must appear at step 15.
        PlayerOrders given{static_cast<uint8_t>(step + 1)};
        ASSERT_TRUE(source.exchange(false, given, frame, echo));
        ASSERT_EQ(frame.size(), 2u);
        EXPECT_TRUE(frame[0].empty());
        PlayerOrders expected;
        if (step >= 15)
            expected = {static_cast<uint8_t>(step - 15 + 1)};
        EXPECT_EQ(frame[1], expected) << "step " << step;
        EXPECT_EQ(echo, given);
    }
}

TEST(LocalOnlyOrderSource, RecordsOnePackedEntryPerExchange)
{
    LocalOnlyOrderSource source(1, 0, 1, true);
    FrameOrders frame;
    PlayerOrders echo;
    source.exchange(false, {}, frame, echo);
    source.exchange(false, {1, 7}, frame, echo);
    EXPECT_EQ(frame, FrameOrders{{}});
    source.exchange(true, {}, frame, echo);
    // With delay 1, the orders given in the second exchange come out in the third.
    EXPECT_EQ(frame, (FrameOrders{{1, 7}}));

    // Each player's orders pack as a length byte followed by the bytes, so {1, 7} becomes 2, 1, 7
    // and empty orders become 0.
    std::vector<PackedFrameOrders> expected{{0}, {2, 1, 7}, {0}};
    EXPECT_EQ(source.takeRecordedFrames(), expected);
    // Taking the frames empties the store.
    EXPECT_TRUE(source.takeRecordedFrames().empty());
    source.exchange(true, {}, frame, echo);
    EXPECT_EQ(source.takeRecordedFrames(), std::vector<PackedFrameOrders>{{0}});
}

TEST(LocalOnlyOrderSource, RefusesImpossibleSettings)
{
    // Refused: no players, a local index outside the players, a delay of 0, below zero or 256, and
    // recording with two players.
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
    // Without recording, takeRecordedFrames fails an assertion whose message names record_.
    EXPECT_DEATH(source.takeRecordedFrames(), "Expression: record_");
}

}  // namespace
