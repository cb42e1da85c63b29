/*
 * Checks RoomRecord's join rule, its lookup of a member's position and its all-ready test, each on
 * a small hand-built room.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "LobbyRecords.h"

namespace {

RoomRecord roomWith(size_t members, uint16_t maxPlayers, bool running)
{
    RoomRecord room;
    room.maxPlayers = maxPlayers;
    // The ids are all left at zero because these cases vary only the member count against
    // maxPlayers.
    room.members.assign(members, 0);
    if (running)
        room.runningGame = RunningGameState{};
    return room;
}

TEST(LobbyRecords, RoomRecordCanJoinWhileNotFullAndNoGameRuns)
{
    EXPECT_FALSE(roomWith(4, 4, false).canJoin());
    // A running game refuses joining even with a seat free, 3 of 4 taken.
    EXPECT_FALSE(roomWith(3, 4, true).canJoin());
    EXPECT_TRUE(roomWith(3, 4, false).canJoin());
}

TEST(LobbyRecords, RoomRecordMemberIndexIsTheFirstPositionOrTheMemberCount)
{
    RoomRecord room;
    room.members = {7, 3, 7};
    EXPECT_EQ(room.memberIndex(7), 0u);
    EXPECT_EQ(room.memberIndex(3), 1u);
    // The duplicate 7 reports its first position, 0. The absent id 4 reports 3, the member count.
    EXPECT_EQ(room.memberIndex(4), 3u);
}

TEST(LobbyRecords, RoomRecordAllReadyLooksAtEveryFlag)
{
    RoomRecord room;
    // A room with no ready flags at all counts as all ready.
    EXPECT_TRUE(room.allReady());
    room.ready = {true, true};
    EXPECT_TRUE(room.allReady());
    room.ready = {true, false};
    EXPECT_FALSE(room.allReady());
}

}  // namespace
