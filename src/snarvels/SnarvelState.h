#pragma once

#include <cstdint>
#include <optional>

#include "CollisionBitmap.h"

class IHasher;

// A snarvel's head: it moves by its velocity every frame it is not recovering from a
// bounce. Positions and velocities are in 1/256 world pixel, y upwards.
struct SnarvelState {
    FixedVector position;
    FixedVector velocity;
    // The start direction (65536 to a full turn); it gives the start velocity only.
    uint16_t heading = 0x4000;
    // Frames the head stays still after a bounce.
    int32_t bounceCooldown = 0;
    // Always 0 in this game; part of the state checksum.
    uint8_t controls = 0;
    // Never present in this game; its presence byte is part of the state checksum.
    std::optional<int32_t> reserved;

    // Feeds the state checksum what it takes from this head: position, velocity, heading,
    // bounceCooldown, controls and the reserved value's presence (with the value after it
    // when present).
    void hash(IHasher& hasher) const;
};
