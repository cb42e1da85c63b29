#pragma once

#include <cstdint>

#include "CollisionBitmap.h"

class IHasher;

// One guided missile. Every field up to age is simulation state and part of the state
// checksum; the draw fields only say where the display shows it.
struct MissileState {
    FixedVector position;
    FixedVector velocity;
    uint16_t heading = 0;
    // Player index of the ship that fired it.
    int16_t owner = 0;
    // Player index of the ship it homes in on.
    int16_t target = -1;
    // The frame in which it was fired.
    uint32_t launchFrame = 0;
    // Frames it has moved.
    uint32_t age = 0;
    FixedVector drawPosition;
    uint16_t drawHeading = 0;

    // One frame of guided flight towards the aim point: the missile turns by the turn
    // rate towards it, brakes by drag above the drag threshold, accelerates by thrust
    // (straight at the aim once it has turned past it) and moves.
    void steer(FixedVector aim, int32_t thrust);

    // Feeds the missile's simulation fields to the state checksum, in order.
    void hash(IHasher& hasher) const;
};

// The launch jitter of a shot: two signed bytes of the XXH3-64 digest of a * 65536 + b
// (little-endian, 8 bytes); (0, 0) when no hash state can be made. Shots of the same
// frame and slot get the same jitter on every client.
FixedVector hashPair(uint32_t a, uint16_t b);
