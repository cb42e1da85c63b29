#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "CollisionBitmap.h"

class IHasher;

// What one frame of a ship's own flight did.
struct ShipControl {
    bool bounced = false;
    // The speed with which it moved (0 while it waits after a bounce).
    int32_t speed = 0;
};

// What one whole ship step did, for the sounds of the display.
struct ShipStep {
    bool moved = false;
    bool bounced = false;
    // The speed before the step, for the loudness of a bounce.
    int32_t speedBefore = 0;
    bool died = false;
};

// One player's ship. Every field is simulation state and part of the state checksum, in
// this order.
struct ShipState {
    FixedVector position;
    FixedVector velocity;
    uint16_t heading = 0;
    // Frames the ship stays still after a bounce.
    int32_t bounceCooldown = 0;
    // The held keys: the heldKeyBits of the last order.
    uint8_t keys = 0;
    // Never below 0; the ship is alive while it is above.
    int32_t health = 0;
    int32_t missiles = 0;
    // Frames until the next missile is added.
    int32_t reloadCountdown = 0;
    // Counts down to 0 and nothing sets it; it stays 0 but is part of the checksum.
    int32_t spareCountdown = 0;
    // The player index of the locked ship: always a ship of the game.
    std::optional<uint16_t> lockTarget;
    // Consecutive frames the locked ship has been beyond 1000 pixels.
    int32_t lockFarFrames = 0;
    // The frame whose step first found the health at 0.
    std::optional<uint32_t> deathFrame;

    // A new ship at full health and with every missile.
    static ShipState spawned(FixedVector position, uint16_t heading);

    bool isDead() const { return deathFrame.has_value(); }
    // A wreck goes on moving, taking orders and being drawn for a while after its death.
    bool isActive(uint32_t frame) const;

    // Turns, accelerates or brakes by the held keys and moves through the hull, bouncing
    // off it; waits instead of moving for two frames after a bounce.
    ShipControl control(const CollisionBitmap& hull);
    // One frame of frame number `frame`: reloading, flight, bounce damage and death. A
    // wreck older than its last active frame does nothing.
    ShipStep advance(const CollisionBitmap& hull, uint32_t frame);
    // Drops the lock when its target is dead or has stayed far away too long. ships holds
    // the lock's target.
    void updateTargetLock(const std::vector<ShipState>& ships);

    // Feeds the ship's fields to the state checksum, in order.
    void hash(IHasher& hasher) const;
};
