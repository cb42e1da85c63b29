/*
 * Moves guided missiles in fixed-point steps and feeds them to the state checksum, using only
 * integer arithmetic so that the same inputs give the same flight. steer does one frame of
 * turning, braking, thrust and motion; hashPair turns two integers into a small launch offset.
 */
#include "skyvanes/MissileState.h"

#include "HashFeed.h"
#include "SineTable.h"
#include "XXHashHasher.h"
#include "skyvanes/SkyvanesTuning.h"

namespace {

enum class Side { left, right, none };

// Which side of the heading (cosine, sine) the offset d lies on.
Side sideOf(FixedVector d, int32_t cosine, int32_t sine)
{
    // Comparing the two products gives the sign of the cross product cos·d.y − sin·d.x: larger
    // along means left, larger across means right, and equal means the offset lies on the
    // heading's line.
    const int64_t across = wrappingMultiply64(sine, d.x);
    const int64_t along = wrappingMultiply64(cosine, d.y);
    if (across < along)
        return Side::left;
    if (across > along)
        return Side::right;
    return Side::none;
}

}  // namespace

void MissileState::steer(FixedVector aim, int32_t thrust)
{
    const FixedVector d = aim - position;
    const Side side = sideOf(d, cosineOf(heading), sineOf(heading));
    // An aim on the heading's line (Side::none) takes the else branch and turns by minus the turn
    // rate.
    if (side == Side::left)
        heading = static_cast<uint16_t>(heading + SkyvanesTuning::turnRate);
    else
        heading = static_cast<uint16_t>(heading - SkyvanesTuning::turnRate);
    // If the turn moved the aim to the other side, the heading has swept past it, so thrust goes
    // straight at the aim instead of along the new heading.
    const Side sideAfter = sideOf(d, cosineOf(heading), sineOf(heading));
    const FixedVector acceleration = sideAfter != side ? scaleToLength(d, thrust) : alongHeading(heading, thrust);

    const int64_t speedSquared =
        wrappingMultiply64(velocity.x, velocity.x) + wrappingMultiply64(velocity.y, velocity.y);
    // Comparing squares avoids a square root; drag brakes the old velocity before thrust is added,
    // and the new velocity then moves the missile.
    if (speedSquared > int64_t{SkyvanesTuning::dragThreshold} * SkyvanesTuning::dragThreshold) {
        velocity.x = wrappingMultiply(velocity.x, SkyvanesTuning::dragNumerator) / SkyvanesTuning::dragDenominator;
        velocity.y = wrappingMultiply(velocity.y, SkyvanesTuning::dragNumerator) / SkyvanesTuning::dragDenominator;
    }
    velocity += acceleration;
    position += velocity;
    ++age;
}

void MissileState::hash(IHasher& hasher) const
{
    HashFeed out(hasher);
    // Every client must feed the same fields in the same order; the draw fields are left out so
    // the display cannot change the checksum.
    out.feed(position.x);
    out.feed(position.y);
    out.feed(velocity.x);
    out.feed(velocity.y);
    out.feed(heading);
    out.feed(owner);
    out.feed(target);
    out.feed(launchFrame);
    out.feed(age);
}

FixedVector hashPair(uint32_t a, uint16_t b)
{
    XXHashHasher hasher;
    // b fills the low 16 bits and a the bits above, so distinct pairs give distinct inputs; the
    // two lowest digest bytes become x and y offsets, each in -128..127.
    HashFeed(hasher).feed(uint64_t{a} * 65536 + b);
    const uint64_t digest = hasher.digest();
    return {static_cast<int8_t>(digest & 0xFF), static_cast<int8_t>((digest >> 8) & 0xFF)};
}
