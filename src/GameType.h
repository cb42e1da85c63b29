#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "GameSettings.h"

// Which settings a room plays, told apart by the variant's index (which is also its
// byte on the wire): a co-op challenge index, a ranked match index, or a friendly
// game's own settings. Build the index alternatives with std::in_place_index.
using GameType = std::variant<int32_t, int32_t, GameSettings>;

inline constexpr std::size_t coopChallengeType = 0;
inline constexpr std::size_t rankedMatchType = 1;
inline constexpr std::size_t friendlyType = 2;

inline GameType gameTypeFromSettings(const GameSettings& settings)
{
    return GameType(std::in_place_index<friendlyType>, settings);
}
