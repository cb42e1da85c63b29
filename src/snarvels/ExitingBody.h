#pragma once

#include <algorithm>
#include <cstdint>

#include "snarvels/SnarvelBody.h"

// Body length (1/256 px) per step of the exit multiplier: every 400 px raise it by 0.5.
inline constexpr int32_t exitMultiplierUnit = 102400;
inline constexpr int32_t maxExitMultiplierSteps = 8;

// The multiplier steps P a body of this target length earns in its exit, 0 to 8; the
// multiplier is (P + 2) / 2, from 1 to 5.
inline int32_t exitMultiplierSteps(int32_t targetLength)
{
    return std::min(targetLength / exitMultiplierUnit, maxExitMultiplierSteps);
}

// A body pouring into its player's exit, scoring for every pixel that flows in.
struct ExitingBody {
    SnarvelBody body;
    // The player it came from.
    int player = 0;
    // P + 2 when it entered; the score per pixel is multiplierTimesTwo / divisor.
    int multiplierTimesTwo = 2;
    int divisor = 2;
    // The looping sound it plays while it pours.
    int loopSoundId = 0;
};
