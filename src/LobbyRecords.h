#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Credentials.h"

class ByteReader;
class ByteWriter;

// The game of a room while it runs, as the lobby server reports it.
struct RunningGameState {
    std::optional<uint16_t> serverPortOffset;  // absent: single-player online game, no game server
    bool started = false;
    std::vector<uint16_t> participants;  // player numbers; a participant's position is its player index
    std::vector<bool> disconnected;      // one per participant

    bool operator==(const RunningGameState&) const = default;
};

// One entry of the lobby's player list, indexed by player number.
struct PlayerRecord {
    PlayerId id;
    int16_t room = -1;  // -1: in no room

    bool operator==(const PlayerRecord&) const = default;
};

// One entry of the lobby's room list, indexed by room index.
struct RoomRecord {
    std::string description;
    uint16_t minPlayers = 0;
    uint16_t maxPlayers = 0;
    std::vector<uint8_t> gameConfig;  // encoded GameConfig
    bool allowRepeatedPlayerIds = false;
    bool allowGuests = false;
    std::vector<uint16_t> members;       // player numbers, the host first
    std::vector<int16_t> requestedSlot;  // per member, -1 for automatic
    std::vector<uint16_t> assignedSlot;  // per member
    std::vector<bool> ready;             // per member
    uint64_t startStamp = 0;             // opaque; GAME_START sends it back
    std::optional<RunningGameState> runningGame;
    std::optional<uint16_t> lastResultsIndex;  // id of the game record of the room's last game

    // A room takes another player while it is not full and no game runs in it.
    bool canJoin() const;
    // The player's first position in the member list; the member count when absent.
    std::size_t memberIndex(uint16_t player) const;
    // Every ready flag is set; also true for a room without flags.
    bool allReady() const;

    bool operator==(const RoomRecord&) const = default;
};

// One PLAYER_NAMES entry.
struct PlayerInfo {
    PlayerId id;
    std::string name;
    bool guest = false;

    bool operator==(const PlayerInfo&) const = default;
};

// Field decoders of the lobby's wire form. Each returns false on a shortfall and never
// throws. A count that the bytes remaining cannot hold at the element's smallest encoded
// size is refused before anything is allocated, leaving the target as it was. Otherwise
// vectors are resized to their count and decoded in place: at a shortfall the elements
// before it hold new values and the ones after it keep what they held.
bool readString(ByteReader& in, std::string& out);
bool readBytes(ByteReader& in, std::vector<uint8_t>& out);
bool readU16Vector(ByteReader& in, std::vector<uint16_t>& out);
bool readBoolVector(ByteReader& in, std::vector<bool>& out);
bool readStringVector(ByteReader& in, std::vector<std::string>& out);
bool readBytesVector(ByteReader& in, std::vector<std::vector<uint8_t>>& out);
bool readOptionalU16(ByteReader& in, std::optional<uint16_t>& out);

// Record decoders. The optional ones decode into a fresh record and replace the target
// only when the whole record decoded; a flag of 0 makes the target absent, any other
// flag means present.
bool readOptionalPlayer(ByteReader& in, std::optional<PlayerRecord>& out);
bool readRoom(ByteReader& in, RoomRecord& out);
bool readOptionalRoom(ByteReader& in, std::optional<RoomRecord>& out);
bool readRunningGameState(ByteReader& in, RunningGameState& out);
bool readOptionalRunningGameState(ByteReader& in, std::optional<RunningGameState>& out);

void writeOptionalU16(const std::optional<uint16_t>& value, ByteWriter& out);
void writeOptionalPlayer(const std::optional<PlayerRecord>& player, ByteWriter& out);
void writeRoom(const RoomRecord& room, ByteWriter& out);
void writeOptionalRoom(const std::optional<RoomRecord>& room, ByteWriter& out);
void writeRunningGameState(const RunningGameState& state, ByteWriter& out);
void writeOptionalRunningGameState(const std::optional<RunningGameState>& state, ByteWriter& out);
