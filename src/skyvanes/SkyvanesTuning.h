#pragma once

#include <cstdint>

// The fixed values of the dog-fight, the same in every client and every game. Positions
// and speeds are in 1/256 world pixel, headings in 1/65536 of a turn, times in frames.
struct SkyvanesTuning {
    // Heading change of a guided missile per frame.
    static constexpr uint16_t turnRate = 1540;
    // Frames of the target's velocity added to its position to form the aim point.
    static constexpr int32_t leadFrames = 3;
    // Missile speed above which drag applies, and the drag factor.
    static constexpr int32_t dragThreshold = 1000;
    static constexpr int32_t dragNumerator = 7;
    static constexpr int32_t dragDenominator = 9;
    // Added to hitBase to give the hit distance (13 pixels).
    static constexpr int32_t hitRadius = 768;
    static constexpr int32_t hitBase = 2560;
    static constexpr int32_t shipHealth = 500;
    static constexpr int32_t maxMissiles = 40;
    // Frames between two reloaded missiles.
    static constexpr int32_t reloadFrames = 120;

    // The heading of a new ship when the map gives none: straight up.
    static constexpr uint16_t startHeading = 0x4000;
    // A ship's turn per frame, thrust per frame, and brake factor.
    static constexpr uint16_t shipTurn = 1024;
    static constexpr int32_t shipThrust = 100;
    static constexpr int32_t brakeNumerator = 15;
    static constexpr int32_t brakeDenominator = 16;
    // Bounce factor of a ship on the terrain (out of 256), and the frames it stays still.
    static constexpr int32_t shipBounce = 200;
    static constexpr int32_t bounceCooldownFrames = 2;
    // A bounce costs speed * crashDamage / crashSpeed health (the product wrapping in 32
    // bits), at most crashDamage.
    static constexpr int32_t crashDamage = 40;
    static constexpr int32_t crashSpeed = 3000;
    // Health a missile hit costs.
    static constexpr int32_t missileDamage = 40;
    // Frames a missile flies straight before it homes in.
    static constexpr uint32_t straightFrames = 30;
    // Frames a wreck still moves, takes orders and is drawn after its death.
    static constexpr uint32_t wreckFrames = 45;
    // The hull: the terrain grown by the ship's radius in pixels.
    static constexpr int hullRadius = 10;

    // The lock search looks 400 pixels ahead and takes the nearest ship within 300
    // pixels of that point.
    static constexpr int32_t lockLookAhead = 102400;
    static constexpr int64_t lockRadiusSquared = int64_t{76800} * 76800;
    // A lock is dropped after its target has been beyond 1000 pixels for this many frames.
    static constexpr int64_t lockFarSquared = int64_t{256000} * 256000;
    static constexpr int32_t lockFarFrames = 360;
};
