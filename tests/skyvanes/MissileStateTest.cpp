/*
 * Checks three parts of MissileState. steer turns the heading a fixed step towards an aim point on
 * each call, applies drag above a speed threshold, adds thrust, moves by the new velocity and ages
 * the missile by one. hashPair draws launch jitter from an XXH3 digest. hash writes only the
 * simulation fields for the state checksum.
 */
#include "skyvanes/MissileState.h"

#include <cstdint>

#include <gtest/gtest.h>
#include <xxhash.h>

#include "RecordingHasher.h"
#include "SineTable.h"
#include "WireWriter.h"
#include "skyvanes/SkyvanesTuning.h"

namespace {

MissileState missileAt(FixedVector position, uint16_t heading, FixedVector velocity)
{
    MissileState missile;
    missile.position = position;
    missile.heading = heading;
    missile.velocity = velocity;
    missile.age = 30;
    return missile;
}

TEST(MissileState, SteeringTurnsTowardsTheAimAndThrustsAlongTheNewHeading)
{
    struct Case {
        const char* name;
        uint16_t heading;
        FixedVector velocity, aim;
        uint16_t headingAfter;
        FixedVector velocityAfter;
    };
    // Velocity changes before position, and each missile starts at the origin, so its position
    // after one step equals its new velocity. The heading moves by 1540 one way or the other in
    // every case.
    const Case cases[] = {
        // Aim ahead and to the left: turn left, thrust along the new heading.
        {"left", 0, {0, 0}, {100000, 50000}, 1540, alongHeading(1540, 55)},
        {"right", 0, {0, 0}, {100000, -50000}, static_cast<uint16_t>(-1540), alongHeading(-1540, 55)},
        // Straight ahead counts as neither side: it turns right, past the aim, and so
        // accelerates straight at it.
        {"dead ahead", 0, {0, 0}, {100000, 0}, static_cast<uint16_t>(-1540), {55, 0}},
        // Just left of the nose: the turn overshoots the aim.
        {"overshoot", 0, {0, 0}, {100000, 100}, 1540, {55, 0}},
        // Faster than the drag threshold: drag first (2000 * 7 / 9), then the thrust.
        {"drag", 0x4000, {0, 2000}, {0, 1000000}, static_cast<uint16_t>(0x4000 - 1540), {0, 1555 + 55}},
        // Exactly at the threshold: no drag.
        {"no drag", 0x4000, {0, 1000}, {0, 1000000}, static_cast<uint16_t>(0x4000 - 1540), {0, 1000 + 55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissileState missile = missileAt({0, 0}, c.heading, c.velocity);
        missile.steer(c.aim, 55);
        EXPECT_EQ(missile.heading, c.headingAfter);
        EXPECT_EQ(missile.velocity, c.velocityAfter);
        EXPECT_EQ(missile.position, c.velocityAfter);
        EXPECT_EQ(missile.age, 31u);
    }
}

TEST(MissileState, HomingSettlesNearSpeed1000)
{
    MissileState missile = missileAt({0, 0}, 0, {0, 0});
    const FixedVector target{50000000, 20000000};
    for (int i = 0; i < 600; ++i) {
        missile.steer(target, 55);
        if (i >= 500) {
            // From step 500 on the speed must stay between 800 and 1120, so drag keeps the missile
            // near 1000 rather than letting thrust build speed without end.
            EXPECT_GT(isqrt64(missile.velocity), 800);
            EXPECT_LT(isqrt64(missile.velocity), 1120);
        }
    }
}

TEST(MissileState, LaunchJitterIsTwoSignedBytesOfTheDigest)
{
    for (uint32_t frame : {0u, 15u, 10800u, 0xFFFFFFFFu}) {
        for (uint16_t slot : {uint16_t{0}, uint16_t{3}}) {
            // The key is frame * 65536 + slot as one u64; widening frame first keeps 0xFFFFFFFF *
            // 65536 from wrapping in 32 bits.
            const std::vector<uint8_t> bytes = WireWriter().u64(uint64_t{frame} * 65536 + slot).bytes();
            const uint64_t digest = XXH3_64bits(bytes.data(), bytes.size());
            const FixedVector jitter = hashPair(frame, slot);
            // x is the digest's lowest byte and y the next one, each read as signed, so both lie
            // in -128 to 127.
            EXPECT_EQ(jitter.x, static_cast<int8_t>(digest));
            EXPECT_EQ(jitter.y, static_cast<int8_t>(digest >> 8));
        }
    }
    EXPECT_NE(hashPair(15, 0), hashPair(15, 1));
}

TEST(MissileState, ChecksumBytesHoldTheSimulationFieldsOnly)
{
    MissileState missile = missileAt({-1, 2}, 0x1234, {3, -4});
    missile.owner = 1;
    missile.target = 2;
    missile.launchFrame = 0x01020304;
    missile.drawPosition = {99, 99};
    RecordingHasher out;
    missile.hash(out);
    // The bytes are little-endian fields in this order: position x and y and velocity x and y at
    // four bytes each, then heading, owner and target at two bytes each, then launchFrame and age
    // at four each. That is 30 bytes in all, and drawPosition {99, 99} appears nowhere.
    const std::vector<uint8_t> expected{0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 3, 0, 0, 0,  0xFC, 0xFF, 0xFF,
                                        0xFF, 0x34, 0x12, 1,    0, 2, 0, 4, 3, 2, 1, 30, 0,    0,    0};
    EXPECT_EQ(out.bytes(), expected);
}

}  // namespace
