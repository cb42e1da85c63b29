/*
 * Carries out one frame of one ship. advance counts down reloading, adds a missile when the
 * countdown runs out, then lets control turn, drive and move the ship through the hull, and turns
 * a bounce into damage scaled by speed. Death is recorded once, as a frame number, and isActive
 * keeps a wreck stepping for wreckFrames frames after it. updateTargetLock drops a lock whose
 * target died or stayed far away, and hash feeds the fields in a fixed order so that the checksums
 * of all clients can agree.
 */
#include "skyvanes/ShipState.h"

#include "AssertCondition.h"
#include "HashFeed.h"
#include "SineTable.h"
#include "skyvanes/SkyvanesOrders.h"
#include "skyvanes/SkyvanesTuning.h"

ShipState ShipState::spawned(FixedVector position, uint16_t heading)
{
    ShipState ship;
    ship.position = position;
    ship.heading = heading;
    ship.health = SkyvanesTuning::shipHealth;
    ship.missiles = SkyvanesTuning::maxMissiles;
    return ship;
}

bool ShipState::isActive(uint32_t frame) const
{
    // Frames since death by unsigned subtraction: a ship that died at frame 100 gives 0 at frame
    // 100 and stays active while the difference is below wreckFrames.
    return !deathFrame || frame - *deathFrame < SkyvanesTuning::wreckFrames;
}

ShipControl ShipState::control(const CollisionBitmap& hull)
{
    // Holding both turn keys matches neither case, so the ship does not turn; the same holds for
    // thrust and brake together.
    const uint8_t turn = keys & (turnLeftBit | turnRightBit);
    if (turn == turnLeftBit)
        heading = static_cast<uint16_t>(heading + SkyvanesTuning::shipTurn);
    else if (turn == turnRightBit)
        heading = static_cast<uint16_t>(heading - SkyvanesTuning::shipTurn);

    // A waiting ship neither drives nor moves and returns speed 0 and no bounce, so it takes no
    // further damage meanwhile.
    if (bounceCooldown > 0) {
        --bounceCooldown;
        return {};
    }
    const uint8_t drive = keys & (thrustBit | brakeBit);
    if (drive == thrustBit) {
        velocity += alongHeading(heading, SkyvanesTuning::shipThrust);
    } else if (drive == brakeBit) {
        // Integer division truncates toward zero.
        velocity.x = wrappingMultiply(velocity.x, SkyvanesTuning::brakeNumerator) / SkyvanesTuning::brakeDenominator;
        velocity.y = wrappingMultiply(velocity.y, SkyvanesTuning::brakeNumerator) / SkyvanesTuning::brakeDenominator;
    }
    ShipControl result;
    // The speed is taken before the move, so bounce damage scales with how fast the ship hit.
    result.speed = isqrt64(velocity);
    if (moveWithCollision(hull, position, velocity, SkyvanesTuning::shipBounce)) {
        bounceCooldown = SkyvanesTuning::bounceCooldownFrames;
        result.bounced = true;
    }
    return result;
}

ShipStep ShipState::advance(const CollisionBitmap& hull, uint32_t frame)
{
    ShipStep step;
    if (!isActive(frame))
        return step;
    step.moved = true;
    step.speedBefore = isqrt64(velocity);
    if (spareCountdown > 0)
        --spareCountdown;
    // With reloadFrames 3 the countdown goes 3, 2, 1, 0, and the fourth frame adds a missile and
    // restarts it: one missile every reloadFrames + 1 frames.
    if (reloadCountdown > 0) {
        --reloadCountdown;
    } else {
        if (missiles < SkyvanesTuning::maxMissiles)
            ++missiles;
        reloadCountdown = SkyvanesTuning::reloadFrames;
    }

    const ShipControl flight = control(hull);
    if (flight.bounced) {
        step.bounced = true;
        // Damage grows linearly up to crashSpeed and is capped above it: half of crashSpeed deals
        // half of crashDamage, truncated.
        const int32_t damage = flight.speed > SkyvanesTuning::crashSpeed
            ? SkyvanesTuning::crashDamage
            : wrappingMultiply(flight.speed, SkyvanesTuning::crashDamage) / SkyvanesTuning::crashSpeed;
        health -= damage;
        if (health < 0)
            health = 0;
    }
    // The deathFrame check makes death happen once, on the first frame that finds the health at 0.
    if (health == 0 && !deathFrame) {
        deathFrame = frame;
        step.died = true;
    }
    return step;
}

void ShipState::updateTargetLock(const std::vector<ShipState>& ships)
{
    if (!lockTarget)
        return;
    BV_ASSERT(*lockTarget < ships.size());
    const ShipState& target = ships[*lockTarget];
    if (target.isDead()) {
        lockTarget.reset();
        lockFarFrames = 0;
    } else if (distanceSquared(position, target.position) > SkyvanesTuning::lockFarSquared) {
        // The counter resets whenever the target comes back near, so only consecutive far frames
        // drop the lock.
        if (++lockFarFrames == SkyvanesTuning::lockFarFrames) {
            lockTarget.reset();
            lockFarFrames = 0;
        }
    } else {
        lockFarFrames = 0;
    }
}

void ShipState::hash(IHasher& hasher) const
{
    HashFeed out(hasher);
    out.feed(position.x);
    out.feed(position.y);
    out.feed(velocity.x);
    out.feed(velocity.y);
    out.feed(heading);
    out.feed(bounceCooldown);
    out.feed(keys);
    out.feed(health);
    out.feed(missiles);
    out.feed(reloadCountdown);
    out.feed(spareCountdown);
    // The presence flag comes before the value, so an empty lock and a lock on any ship hash
    // differently.
    out.feed(lockTarget.has_value());
    if (lockTarget)
        out.feed(*lockTarget);
    out.feed(lockFarFrames);
    out.feed(deathFrame.has_value());
    if (deathFrame)
        out.feed(*deathFrame);
}
