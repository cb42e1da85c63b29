#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "GameConfig.h"
#include "GameResult.h"
#include "GameType.h"

inline GameType coopChallenge(int32_t index)
{
    return GameType(std::in_place_index<coopChallengeType>, index);
}

inline GameType rankedMatch(int32_t index)
{
    return GameType(std::in_place_index<rankedMatchType>, index);
}

// A result's byte form, as GAME_END carries it and game records store it; the checksum
// and the frame matter only where a test gives them.
inline std::vector<uint8_t> resultBlob(std::vector<std::vector<int64_t>> teamScores, uint64_t stateChecksum = 0xFEED,
                                       uint32_t frame = 900)
{
    GameResult result;
    result.frame = frame;
    result.teamScores = std::move(teamScores);
    result.stateChecksum = stateChecksum;
    return encodeGameResult(result);
}

// The encoded configuration of a room of the default game that plays co-op challenge 1,
// which FakeGame calls "Pair on B".
inline std::vector<uint8_t> pairChallengeConfig(bool allowGuests = true, uint16_t minPlayers = 2,
                                                uint16_t maxPlayers = 2)
{
    GameConfig config;
    config.type = coopChallenge(1);
    config.minPlayers = minPlayers;
    config.maxPlayers = maxPlayers;
    config.allowGuests = allowGuests;
    return encodeGameConfig(config);
}
