#include "Marchling.h"

#include "IMarchlingWorld.h"
#include "OrderCodes.h"

namespace {

// Bridges: a brick every eighth step, then waiting at the end until something solid is
// ahead or the time runs out.
constexpr int32_t bridgeCycle = 7;
constexpr int32_t bridgeWaitAge = 220;
constexpr int32_t bridgeMaxAge = 320;
constexpr int32_t raiseGroundCycle = 5;
constexpr int32_t raiseGroundMaxAge = 300;
constexpr int32_t digDownCycle = 2;
constexpr int32_t digDownMaxAge = 70;
// Sideways and upwards: three waiting steps, one digging step, one walking step.
constexpr int32_t digCycle = 3;
constexpr int32_t digWaitAge = 230;
constexpr int32_t digMaxAge = 330;
constexpr int maxDescent = 5;
constexpr int maxClimb = 4;

// Passes reads through and drops every change, so that a copy of a marchling can be
// stepped ahead without touching the terrain.
class WorldWithDiscardedChanges : public IMarchlingWorld {
public:
    explicit WorldWithDiscardedChanges(IMarchlingWorld* world) : world_(world) {}

    int width() const override { return world_->width(); }
    int height() const override { return world_->height(); }
    bool isSolid(int x, int y) const override { return world_->isSolid(x, y); }
    bool isIndestructible(int x, int y) const override { return world_->isIndestructible(x, y); }
    void fill(int, int) override {}
    void clear(int, int) override {}
    void wrapPoint(int& x, int& y) const override { world_->wrapPoint(x, y); }

private:
    IMarchlingWorld* world_;
};

void endActivity(Marchling& m)
{
    m.hasActivity = false;
}

void fireTrigger(Marchling& m)
{
    m.trigger = triggerImmediate;
    m.progress = 0;
    m.age = 0;
}

void buildBridge(Marchling& m, IMarchlingWorld& world, int dir, int nx)
{
    ++m.age;
    if (m.age > bridgeWaitAge && m.progress == 0) {
        bool solidAhead = false;
        for (int k = 0; k <= 4; ++k) {
            solidAhead = solidAhead || world.isSolid(nx, m.y - k);
        }
        if (solidAhead || m.age > bridgeMaxAge) {
            endActivity(m);
        }
        return;
    }
    if (m.progress < bridgeCycle) {
        ++m.progress;
        return;
    }
    m.progress = 0;
    const bool rising = m.activity == activityBridge;
    const int row = rising ? m.y : m.y - 1;
    for (int k = 1; k <= 3; ++k) {
        world.fill(m.x + k * dir, row);
    }
    if (rising) {
        ++m.y;
    }
    // Headroom over the brick: two solid pixels in any of its columns is a wall.
    int rise = 0;
    for (int k = 1; k <= 3; ++k) {
        int solidCount = 0;
        while (solidCount < 2 && world.isSolid(m.x + k * dir, m.y + solidCount)) {
            ++solidCount;
        }
        if (solidCount == 2) {
            endActivity(m);
            return;
        }
        rise = solidCount;
    }
    m.x += 3 * dir;
    m.y += rise;
}

// Returns whether the step goes on to walking.
bool raiseGround(Marchling& m, IMarchlingWorld& world)
{
    ++m.age;
    if (m.age > raiseGroundMaxAge) {
        endActivity(m);
        return false;
    }
    if (m.progress < raiseGroundCycle) {
        ++m.progress;
        return false;
    }
    m.progress = 0;
    world.fill(m.x, m.y);
    if (!world.isSolid(m.x, m.y + 1)) {
        ++m.y;
    }
    return true;
}

void digDown(Marchling& m, IMarchlingWorld& world, bool& hit)
{
    ++m.age;
    if (m.age > digDownMaxAge) {
        endActivity(m);
        return;
    }
    if (m.progress < digDownCycle) {
        ++m.progress;
        return;
    }
    if (world.isIndestructible(m.x, m.y - 1)) {
        hit = true;
        endActivity(m);
        return;
    }
    m.progress = 0;
    for (int dx = -2; dx <= 2; ++dx) {
        world.clear(m.x + dx, m.y - 1);
    }
}

// Dig sideways or upwards; returns whether the step goes on to walking.
bool digAhead(Marchling& m, IMarchlingWorld& world, int nx, bool& hit)
{
    ++m.age;
    if (m.age > digWaitAge) {
        bool allSolid = true;
        for (int k = 0; k <= 4; ++k) {
            allSolid = allSolid && world.isSolid(nx, m.y + k);
        }
        if (!allSolid || m.age > digMaxAge) {
            endActivity(m);
        }
        return false;
    }
    if (m.progress < digCycle) {
        ++m.progress;
        return false;
    }
    if (m.progress > digCycle) {
        m.progress = 0;
        return true;
    }
    const bool upwards = m.activity == activityDigUpwards;
    if (upwards && !world.isSolid(nx, m.y)) {
        m.progress = 0;
        return true;
    }
    // Upwards leaves the two lowest pixels as a step to climb.
    const int base = upwards ? m.y + 2 : m.y;
    for (int k = 0; k <= 5; ++k) {
        if (world.isIndestructible(nx, base + k)) {
            hit = true;
            endActivity(m);
            return false;
        }
    }
    for (int k = 0; k <= 5; ++k) {
        world.clear(nx, base + k);
    }
    m.progress = digCycle + 1;
    return false;
}

// A pillar in the blocker's own column reaching five pixels above the ground behind it,
// too high for anyone to climb.
void block(Marchling& m, IMarchlingWorld& world, int dir)
{
    const int bx = m.x - dir;
    int by = m.y;
    if (world.isSolid(bx, by)) {
        for (int n = 0; n < 4 && world.isSolid(bx, by + 1); ++n) {
            ++by;
        }
    } else {
        for (int n = 0; n < 4; ++n) {
            --by;
            if (world.isSolid(bx, by)) {
                break;
            }
        }
    }
    for (int j = m.y; j <= by + 5; ++j) {
        world.fill(m.x, j);
    }
}

void walk(Marchling& m, IMarchlingWorld& world, int nx)
{
    if (!world.isSolid(nx, m.y)) {
        m.x = nx;
        for (int n = 0; n < maxDescent && !world.isSolid(m.x, m.y - 1); ++n) {
            --m.y;
        }
        return;
    }
    if (!m.isActive(activityRaiseGround)) {
        for (int i = 1; i <= maxClimb; ++i) {
            if (!world.isSolid(nx, m.y + i)) {
                m.y += i;
                m.x = nx;
                return;
            }
        }
    }
    m.facing = m.facing != 0 ? 0 : 1;
}

}  // namespace

void Marchling::setOrder(uint8_t newActivity, uint8_t newTrigger)
{
    activity = newActivity;
    hasActivity = true;
    trigger = newTrigger;
    progress = 0;
    age = 0;
}

void Marchling::step(IMarchlingWorld& world, bool& hit)
{
    if (isActive(activityDigDown) && !world.isSolid(x, y - 1)) {
        --y;
    }
    if (!world.isSolid(x, y - 1)) {
        --y;
        falling = true;
        // An order still waiting for its trigger survives the fall.
        if (trigger == triggerImmediate) {
            hasActivity = false;
        }
        return;
    }
    falling = false;
    const int dir = facing != 0 ? 1 : -1;
    const int nx = x + dir;
    if (hasActivity && trigger == triggerImmediate) {
        switch (activity) {
        case activityBridge:
        case activityHorizontalBridge:
            buildBridge(*this, world, dir, nx);
            return;
        case activityRaiseGround:
            if (!raiseGround(*this, world)) {
                return;
            }
            break;
        case activityDigDown:
            digDown(*this, world, hit);
            return;
        case activityDigSideways:
        case activityDigUpwards:
            if (!digAhead(*this, world, nx, hit)) {
                return;
            }
            break;
        case activityBlock:
            block(*this, world, dir);
            return;
        default:
            break;
        }
    }
    walk(*this, world, nx);
}

void Marchling::stepWithTriggers(IMarchlingWorld& world, bool& hit)
{
    // Only the blocked and falling triggers need the look-ahead; a copy stepped on a view
    // that drops its changes cannot affect anything else.
    if (hasActivity && (trigger == triggerBlocked || trigger == triggerFalling)) {
        WorldWithDiscardedChanges lookAhead(&world);
        Marchling copy = *this;
        bool copyHit = false;
        copy.step(lookAhead, copyHit);
        if (trigger == triggerBlocked) {
            if (copy.facing != facing) {
                fireTrigger(*this);
            }
        } else if (!copy.falling) {
            copy.step(lookAhead, copyHit);
            if (copy.falling) {
                fireTrigger(*this);
            }
        }
    }
    const uint8_t facingBefore = facing;
    step(world, hit);
    if (hasActivity && trigger == triggerTurned && facing != facingBefore) {
        fireTrigger(*this);
    }
}

void Marchling::advance(IMarchlingWorld& world, uint8_t walkSpeed, bool& hit)
{
    stepWithTriggers(world, hit);
    world.wrapPoint(x, y);
    for (int remaining = walkSpeed - 1; remaining > 0 && !hasActivity && !falling; --remaining) {
        stepWithTriggers(world, hit);
        world.wrapPoint(x, y);
    }
}
