#pragma once

#include <cstdint>
#include <vector>

#include "CollisionBitmap.h"

// The outcome of a lock search: the ship nearest to the point 400 pixels ahead, when it
// lies within 300 pixels of that point.
struct TargetSearch {
    bool found = false;
    uint16_t target = 0;
    // The point the search looked around, for the display.
    FixedVector lookAhead;
};

// The ships that a lock search may find, in player order: where each is and whether it is
// out of the question (dead). Any living ship but the searching one can be locked.
struct TargetCandidates {
    std::vector<FixedVector> positions;
    std::vector<bool> excluded;
};

// Equal distances go to the lower player index. self is never found.
TargetSearch findTargetAhead(int self, FixedVector from, uint16_t heading, const TargetCandidates& candidates);
