/*
 * Looks up the lobby's players and rooms by their server numbers and works out whether a player is
 * a connected participant in its room's running game. isConnectedInGame chains the player, room
 * and running-game lookups and returns false at the first missing link.
 */
#include "LobbyState.h"

#include <algorithm>

namespace {

template <typename Record>
const std::optional<Record>& entryAt(const std::vector<std::optional<Record>>& list, size_t index)
{
    // A function-local static gives a lasting empty optional that can be returned by reference for
    // indices past the end.
    static const std::optional<Record> absent;
    return index < list.size() ? list[index] : absent;
}

}  // namespace

const std::optional<PlayerRecord>& LobbyState::player(uint16_t number) const
{
    return entryAt(players, number);
}

const std::optional<RoomRecord>& LobbyState::room(uint16_t index) const
{
    return entryAt(rooms, index);
}

bool LobbyState::isConnectedInGame(uint16_t playerNumber, uint16_t& position) const
{
    // Position is reset first, so every early false return leaves it at 0.
    position = 0;
    const std::optional<PlayerRecord>& record = player(playerNumber);
    if (!record || record->room < 0)
        return false;
    const std::optional<RoomRecord>& ownRoom = room(static_cast<uint16_t>(record->room));
    if (!ownRoom || !ownRoom->runningGame)
        return false;
    const RunningGameState& game = *ownRoom->runningGame;
    auto found = std::find(game.participants.begin(), game.participants.end(), playerNumber);
    if (found == game.participants.end())
        return false;
    const size_t index = static_cast<size_t>(found - game.participants.begin());
    // Position is set even when false follows for a missing or set disconnected flag. For example,
    // with participants {5, 9}, player 9 gives position 1.
    position = static_cast<uint16_t>(index);
    return index < game.disconnected.size() && !game.disconnected[index];
}
