#pragma once

#include <cstdint>
#include <utility>
#include <vector>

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

// A result's byte form, as GAME_END carries it and game records store it.
inline std::vector<uint8_t> resultBlob(std::vector<std::vector<int64_t>> teamScores, uint64_t stateChecksum = 0xFEED,
                                       uint32_t frame = 900)
{
    GameResult result;
    result.frame = frame;
    result.teamScores = std::move(teamScores);
    result.stateChecksum = stateChecksum;
    return encodeGameResult(result);
}
