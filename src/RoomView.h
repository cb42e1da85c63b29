#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "Credentials.h"
#include "UIAction.h"

class IAppState;
struct LobbyViewState;
struct PlayerRecord;

// The server overview: one card per room, the players in no room, and the way to the
// create-room dialog.
void drawRoomsAndPlayers(LobbyViewState& view, IAppState& app, std::vector<UIAction>& actions);
// One room's description, settings, last results and a button to move there; without a
// room (or for a room the lobby state lacks) a hint to select one.
void drawRoomDetails(LobbyViewState& view, IAppState& app, std::optional<uint16_t> roomIndex,
                     std::vector<UIAction>& actions);
// The room the own player is in: player cards, slot choice, ready state, leave and start.
void drawRoomView(IAppState& app, LobbyViewState& view, std::vector<UIAction>& actions);
void drawPlayerCard(IAppState& app, uint16_t player, const PlayerRecord& record, bool isHost, bool isOwn, float width,
                    uint16_t assignedSlot, bool slotRequested, std::vector<UIAction>& actions);
template <typename Range>
bool allBitsSet(const Range& flags)
{
    return std::all_of(std::begin(flags), std::end(flags), [](bool flag) { return flag; });
}
