#pragma once

#include <cstdint>
#include <string>

#include "GameSettings.h"

// A named, fixed set of settings with the player counts a room playing it needs and
// allows: a co-op challenge or a ranked match.
struct Challenge {
    std::string name;
    GameSettings settings;
    uint16_t minPlayers = 1;
    uint16_t maxPlayers = 1;
};
