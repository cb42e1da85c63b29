#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "LobbyState.h"

namespace {

// Players 0 to 4: player 0 in no room, players 1 to 4 in room 1, whose game has the
// participants 4, 1 and 3 (player 2 watches); player 1 is disconnected.
LobbyState lobbyWithGame()
{
    LobbyState lobby;
    lobby.players = {PlayerRecord{{0}, -1}, PlayerRecord{{1}, 1}, PlayerRecord{{2}, 1}, PlayerRecord{{3}, 1},
                     PlayerRecord{{4}, 1},  PlayerRecord{{5}, 0}, PlayerRecord{{6}, 7}};
    RoomRecord room;
    room.runningGame = RunningGameState{std::nullopt, true, {4, 1, 3}, {false, true, false}};
    lobby.rooms = {RoomRecord{}, room};
    return lobby;
}

TEST(LobbyState, IsConnectedInGame)
{
    struct Case {
        uint16_t player;
        bool connected;
        uint16_t position;
    };
    const Case cases[] = {
        {0, false, 0},                 // in no room
        {3, true, 2},                  // third participant, flag clear
        {4, true, 0},  {1, false, 1},  // disconnected
        {2, false, 0},                 // in the room, not taking part
        {5, false, 0},                 // room without a running game
        {6, false, 0},                 // room index past the list
        {9, false, 0},                 // player number past the list
    };
    const LobbyState lobby = lobbyWithGame();
    for (const Case& c : cases) {
        uint16_t position = 77;
        EXPECT_EQ(lobby.isConnectedInGame(c.player, position), c.connected) << "player " << c.player;
        EXPECT_EQ(position, c.position) << "player " << c.player;
    }
}

TEST(LobbyState, ParticipantWithoutDisconnectedFlagIsNotConnected)
{
    LobbyState lobby = lobbyWithGame();
    lobby.rooms[1]->runningGame->disconnected = {false};
    uint16_t position = 0;
    EXPECT_FALSE(lobby.isConnectedInGame(3, position));
    EXPECT_EQ(position, 2);
}

TEST(LobbyState, EntriesPastTheListsAreAbsent)
{
    const LobbyState lobby = lobbyWithGame();
    EXPECT_EQ(lobby.player(1), (PlayerRecord{{1}, 1}));
    EXPECT_FALSE(lobby.player(7).has_value());
    EXPECT_TRUE(lobby.room(1).has_value());
    EXPECT_FALSE(lobby.room(2).has_value());
    EXPECT_EQ(lobby.roomCount(), 2u);
}

}  // namespace
