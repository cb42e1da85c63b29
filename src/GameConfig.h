#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GameSettings.h"
#include "GameTitles.h"
#include "GameType.h"

// A room's whole game configuration. The server relays it as opaque bytes; callers
// decode into a default configuration, so fields a failed decode did not reach keep
// these defaults.
struct GameConfig {
    std::string gameName = glintmarchTitle;
    GameType type{std::in_place_index<coopChallengeType>, 0};
    uint8_t delayFrames = 15;
    uint16_t minPlayers = 1;
    uint16_t maxPlayers = 1;
    bool allowGuests = true;
};

// Keys go out in ascending byte order, so equal settings give equal bytes. Throws
// std::length_error when either map holds more entries than a 16-bit count can say.
void encodeGameSettings(const GameSettings& settings, std::vector<uint8_t>& out);

// Clears settings, then reads from cursor, consuming what it reads. Returns false on any
// shortfall; settings read before it stay.
bool decodeGameSettings(const uint8_t*& cursor, std::size_t& remaining, GameSettings& settings);

// Appends the configuration's bytes. A type that holds no alternative throws
// std::bad_variant_access.
void encodeGameConfig(const GameConfig& config, std::vector<uint8_t>& out);
std::vector<uint8_t> encodeGameConfig(const GameConfig& config);

// Reads one configuration from cursor, consuming what it reads. Returns false on any
// shortfall or a type index of 3 or more; fields read before it stay.
bool decodeGameConfig(const uint8_t*& cursor, std::size_t& remaining, GameConfig& config);

// The form callers use: true only when one whole configuration fills the bytes exactly.
bool decodeGameConfig(const std::vector<uint8_t>& bytes, GameConfig& config);
