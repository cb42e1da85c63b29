/*
 * Tests ShipState's per-frame rules on small collision bitmaps: control applies the held keys to
 * heading and velocity and moves the ship, advance adds wall bounces with speed-based damage,
 * bounce cooldowns, missile reloads and wreck timing, and updateTargetLock keeps or drops a lock
 * by distance and by the target's death. Each test spawns ships through shipAt at the centre of a
 * cell, sets fields directly, then calls the method under test once or over many frames. Walls
 * come from wallAtColumn30, so a ship at column 25 moving right meets solid cells, and a ship at
 * column 35 is already inside them.
 */
#include "skyvanes/ShipState.h"

#include <climits>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "skyvanes/SkyvanesOrders.h"
#include "skyvanes/SkyvanesTuning.h"

namespace {

// An open 40 x 40 area with a wall from column 30 on.
CollisionBitmap wallAtColumn30()
{
    // Columns 30 to 39 of every row are set, so any cell with x of 30 or more is solid.
    CollisionBitmap hull(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 30; x < 40; ++x)
            hull.set(x, y);
    return hull;
}

// Heading 0 faces +x, as the thrust cases show: thrust at heading 0 adds {100, 0}.
ShipState shipAt(int cellX, int cellY, uint16_t heading = 0)
{
    return ShipState::spawned(cellCentre({cellX, cellY}), heading);
}

TEST(ShipState, ThrustAddsAlongTheHeadingAndBrakingTruncates)
{
    const CollisionBitmap open(40, 40);
    struct Case {
        uint16_t heading;
        uint8_t keys;
        FixedVector before, after;
    };
    // A heading of 0x4000 faces +y, so a full turn is 0x10000. 0x2000 gives {70, 70}, not 71, so
    // the diagonal thrust truncates. Thrust and brake together leave a still ship still. Braking
    // shrinks each component toward zero, for example -15 to -14 and 17 to 15. With no keys the
    // velocity stays as it was.
    const Case cases[] = {
        {0x0000, thrustBit, {0, 0}, {100, 0}},    {0x4000, thrustBit, {0, 0}, {0, 100}},
        {0x2000, thrustBit, {0, 0}, {70, 70}},    {0x2000, thrustBit | brakeBit, {0, 0}, {0, 0}},
        {0x0000, brakeBit, {-15, 17}, {-14, 15}}, {0x0000, brakeBit, {-16, 16}, {-15, 15}},
        {0x0000, 0, {-15, 17}, {-15, 17}},
    };
    for (const Case& c : cases) {
        ShipState ship = shipAt(20, 20, c.heading);
        ship.velocity = c.before;
        ship.keys = c.keys;
        const FixedVector start = ship.position;
        // control moves the ship by the velocity it has just computed, so the position is checked
        // against start plus the new velocity. In open space it never reports a bounce.
        const ShipControl control = ship.control(open);
        EXPECT_EQ(ship.velocity, c.after) << c.heading << " " << int(c.keys);
        EXPECT_EQ(ship.position, start + c.after);
        EXPECT_FALSE(control.bounced);
        EXPECT_EQ(control.speed, isqrt64(c.after));
    }
}

TEST(ShipState, TurnsOnlyWithOneTurnKey)
{
    const CollisionBitmap open(40, 40);
    struct Case {
        uint8_t keys;
        uint16_t heading;
    };
    // Turning left adds 0x0400, turning right subtracts it and wraps from 0 to 0xFC00, and holding
    // both keys leaves the heading alone.
    for (Case c :
         {Case{turnLeftBit, 0x0400}, Case{turnRightBit, 0xFC00}, Case{turnLeftBit | turnRightBit, 0}, Case{0, 0}}) {
        ShipState ship = shipAt(20, 20);
        ship.keys = c.keys;
        ship.control(open);
        EXPECT_EQ(ship.heading, c.heading) << int(c.keys);
    }
}

TEST(ShipState, BouncesCostHealthByTheirSpeed)
{
    const CollisionBitmap hull = wallAtColumn30();
    struct Case {
        int32_t speed;
        int32_t health;
        int32_t healthAfter;
        bool dies;
    };
    // Speeds of 1500, 2999 and 3000 cost 20, 39 and 40 health, and 4000 costs no more than 3000
    // does. Health stops at 0, and a loss that reaches 0 exactly, like 20 from 20, still counts as
    // a death.
    const Case cases[] = {
        {1500, 500, 480, false}, {3000, 500, 460, false}, {4000, 500, 460, false},
        {2999, 500, 461, false}, {4000, 30, 0, true},     {1500, 20, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        ShipState ship = shipAt(25, 20);
        ship.velocity = {c.speed, 0};
        ship.health = c.health;
        // The frame number passed to advance becomes deathFrame when the bounce kills the ship.
        const ShipStep step = ship.advance(hull, 77);
        EXPECT_TRUE(step.bounced);
        EXPECT_EQ(step.speedBefore, c.speed);
        EXPECT_EQ(ship.health, c.healthAfter);
        EXPECT_EQ(step.died, c.dies);
        EXPECT_EQ(ship.deathFrame, c.dies ? std::optional<uint32_t>(77) : std::nullopt);
        // Every bounce starts the cooldown at its full length, whether or not the ship dies.
        EXPECT_EQ(ship.bounceCooldown, SkyvanesTuning::bounceCooldownFrames);
    }
}

TEST(ShipState, ASpeedPast32BitsCostsWhatItsWrappedProductGives)
{
    const CollisionBitmap hull = wallAtColumn30();
    // These velocities are longer than 2^31 - 1, so their speeds wrap to negative values,
    // and the speed times crashDamage wraps in 32 bits as well.
    struct Case {
        FixedVector velocity;
        int32_t speed;
        int32_t healthAfter;
    };
    const Case cases[] = {
        // -1932736033 * 40 wraps to -29992: the bounce gives 9 health.
        {{1670349742, 1670349748}, -1932736033, SkyvanesTuning::shipHealth + 9},
        // -1257966797 * 40 wraps to 1220935672: far beyond the ship's health.
        {{INT32_MIN, INT32_MIN}, -1257966797, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // Inside the wall a ship bounces where it stands.
        ShipState ship = shipAt(35, 20);
        ship.velocity = c.velocity;
        // speedBefore reports the wrapped negative speed rather than a clamped one.
        const ShipStep step = ship.advance(hull, 77);
        EXPECT_TRUE(step.bounced);
        EXPECT_EQ(step.speedBefore, c.speed);
        EXPECT_EQ(ship.health, c.healthAfter);
    }
}

TEST(ShipState, AfterABounceItTurnsButStaysStillForTwoFrames)
{
    const CollisionBitmap hull = wallAtColumn30();
    ShipState ship = shipAt(27, 20);
    ship.velocity = {1000, 0};
    ship.keys = turnLeftBit | thrustBit;
    ASSERT_TRUE(ship.advance(hull, 1).bounced);
    const FixedVector velocity = ship.velocity;
    const FixedVector position = ship.position;
    // Thrust is held during these frames, yet the velocity does not change. The cooldown therefore
    // stops both thrust and movement, but turning goes on.
    for (uint32_t frame = 2; frame <= 3; ++frame) {
        const uint16_t heading = ship.heading;
        ship.advance(hull, frame);
        EXPECT_EQ(ship.position, position);
        EXPECT_EQ(ship.velocity, velocity);
        EXPECT_EQ(ship.heading, static_cast<uint16_t>(heading + SkyvanesTuning::shipTurn));
    }
    // By the fourth frame the cooldown is over, and the ship moves again.
    ship.advance(hull, 4);
    EXPECT_NE(ship.position, position);
}

TEST(ShipState, ReloadsOneMissileEvery121FramesUpToForty)
{
    const CollisionBitmap open(40, 40);
    ShipState ship = shipAt(20, 20);
    ship.missiles = 38;
    uint32_t frame = 0;
    // A freshly spawned ship reloads on its very first advance. After that each reload waits 121
    // frames.
    ship.advance(open, frame++);
    EXPECT_EQ(ship.missiles, 39);
    for (int i = 0; i < 120; ++i)
        ship.advance(open, frame++);
    EXPECT_EQ(ship.missiles, 39);
    ship.advance(open, frame++);
    EXPECT_EQ(ship.missiles, 40);
    for (int i = 0; i < 500; ++i)
        ship.advance(open, frame++);
    // At forty missiles reloading stops, and the spare countdown rests at 0.
    EXPECT_EQ(ship.missiles, 40);
    EXPECT_EQ(ship.spareCountdown, 0);
}

TEST(ShipState, AWreckMovesFor45FramesThenFreezes)
{
    const CollisionBitmap open(40, 40);
    ShipState ship = shipAt(5, 20);
    ship.velocity = {10, 0};
    ship.health = 0;
    // Zero health marks the death on this advance, at frame 100.
    ship.advance(open, 100);
    ASSERT_EQ(ship.deathFrame, std::optional<uint32_t>(100));
    // From frame 101 to 144 the wreck is still active and keeps drifting. At frame 145, 45 frames
    // after the death, it is inactive.
    for (uint32_t frame = 101; frame < 145; ++frame) {
        EXPECT_TRUE(ship.isActive(frame));
        EXPECT_TRUE(ship.advance(open, frame).moved);
    }
    EXPECT_FALSE(ship.isActive(145));
    const ShipState frozen = ship;
    // A frozen wreck neither moves nor counts down its reload.
    EXPECT_FALSE(ship.advance(open, 145).moved);
    EXPECT_EQ(ship.position, frozen.position);
    EXPECT_EQ(ship.reloadCountdown, frozen.reloadCountdown);
}

TEST(ShipState, LockIsDroppedInThe360thFrameFarAwayOrWhenTheTargetDies)
{
    struct Case {
        const char* name;
        int32_t distance;
        bool dead;
        int framesKept;
    };
    // Distances are in 1/256 pixel, so 256000 is 1000 pixels. At that distance the lock holds
    // through all 1000 calls. One unit farther, it survives 359 calls and is dropped on the 360th.
    // A dead target is dropped on the first call.
    const Case cases[] = {
        {"exactly 1000 pixels", 256000, false, 1000},
        {"1/256 pixel farther", 256001, false, 359},
        {"dead target", 100, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ShipState> ships{shipAt(0, 0), shipAt(0, 0)};
        ships[1].position = ships[0].position + FixedVector{0, c.distance};
        if (c.dead)
            ships[1].deathFrame = 3;
        ships[0].lockTarget = 1;
        int kept = 0;
        for (; kept < 1000; ++kept) {
            ships[0].updateTargetLock(ships);
            if (!ships[0].lockTarget)
                break;
        }
        EXPECT_EQ(kept, c.framesKept);
        // Dropping a lock also clears its far-frame count.
        EXPECT_EQ(ships[0].lockFarFrames, 0);
    }
    // Coming back within range resets the count.
    std::vector<ShipState> ships{shipAt(0, 0), shipAt(0, 0)};
    ships[0].lockTarget = 1;
    ships[1].position = ships[0].position + FixedVector{256001, 0};
    for (int i = 0; i < 300; ++i)
        ships[0].updateTargetLock(ships);
    EXPECT_EQ(ships[0].lockFarFrames, 300);
    ships[1].position = ships[0].position;
    ships[0].updateTargetLock(ships);
    EXPECT_EQ(ships[0].lockFarFrames, 0);
    EXPECT_TRUE(ships[0].lockTarget);
}

}  // namespace
