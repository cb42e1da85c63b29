#pragma once

#include <cstdint>
#include <vector>

// A finished game's outcome: what GAME_END carries and replays are verified against.
struct GameResult {
    uint32_t frame = 0;
    std::vector<std::vector<int64_t>> teamScores;
    uint64_t stateChecksum = 0;
};
