#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "LobbyRecords.h"

// The lobby's players and rooms as the server's last LOBBY_STATE gave them. An absent
// entry is a free player number or room slot.
struct LobbyState {
    std::vector<std::optional<PlayerRecord>> players;  // indexed by player number
    std::vector<std::optional<RoomRecord>> rooms;      // indexed by room index

    // The entry at that index; absent also for an index past the end of the list, so
    // that a server breaking its own numbering cannot make the client read out of range.
    const std::optional<PlayerRecord>& player(uint16_t number) const;
    const std::optional<RoomRecord>& room(uint16_t index) const;
    // Room slots, occupied or free.
    std::size_t roomCount() const { return rooms.size(); }

    // Sets position to the player's index among the participants of its room's running
    // game (0 when it is not one) and tells whether that participant is still connected.
    // False when the player is in no room, the room runs no game, the player does not
    // take part, or the server gave no disconnected flag for that participant.
    bool isConnectedInGame(uint16_t playerNumber, uint16_t& position) const;

    bool operator==(const LobbyState&) const = default;
};

// What the main loop starts an online game from: present from a RUNNING_GAME_STATE
// until the next LOBBY_STATE.
struct RunningGameSnapshot {
    std::optional<uint16_t> serverPortOffset;  // absent for a single-player online game
    std::vector<uint16_t> members;             // the own room's members
    std::vector<uint16_t> assignedSlot;        // one per member; its size is the player count
    uint16_t localIndex = 0;                   // own position among the participants

    bool operator==(const RunningGameSnapshot&) const = default;
};

// One SERVER_ERROR text as queued for the player.
struct ServerErrorEntry {
    std::string text;
    int64_t time = 0;  // 100-nanosecond ticks of the system clock since 1970-01-01 UTC
    bool shown = false;

    bool operator==(const ServerErrorEntry&) const = default;
};
