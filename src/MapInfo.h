#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A position in world pixels.
struct MapPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// One world a game is played in: its image and tiling, its wrapping, and per map slot
// the start position, facing, heading and team; per team the exit.
struct MapInfo {
    std::string name;
    std::string imageFile;
    // Digest the loaded and converted image must have; 0 skips the check.
    uint64_t expectedImageDigest = 0;
    uint16_t maxPlayers = 0;
    int32_t repeatX = 1;
    int32_t repeatY = 1;
    bool mirrorX = false;
    bool mirrorY = false;
    bool rotate4 = false;
    bool wrapX = false;
    bool wrapY = false;
    bool viewWrapX = false;
    bool viewWrapY = false;
    bool listedGlintmarch = false;
    bool listedOther = false;
    std::vector<MapPoint> spawnPoints;
    // Set: the first creature spawned in that slot faces towards increasing x.
    std::vector<bool> spawnFacing;
    std::vector<MapPoint> exitPoints;
    std::vector<int32_t> slotTeams;
    // 65536 to a full turn.
    std::vector<uint16_t> spawnHeadings;
};
