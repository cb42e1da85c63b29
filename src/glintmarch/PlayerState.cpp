/*
 * Keeps one player's marchlings and steps them once a frame in an order that depends only on their
 * state. tick sorts the list, advances busy or falling marchlings first, then plain walkers with
 * same-pixel duplicates held back, and spawns on a timer. giveOrder names marchlings by list
 * position, which depends on the last sort and on collectExited's compaction. encodePendingClick
 * and wouldOrderApply pick the nearest marchling within clickRadius of a click. hash feeds the
 * state into a hasher as little-endian bytes, and the two draw methods split the crowd by whether
 * an order could reach it.
 */
#include "PlayerState.h"

#include <algorithm>
#include <type_traits>

#include "AssertCondition.h"
#include "ChunkedWorld.h"
#include "IHasher.h"
#include "IMarchlingWorld.h"
#include "WrapView.h"

namespace {

// Reach of a click in world pixels, checked per axis and then as a circle.
constexpr int64_t clickRadius = 150;
// "Number to spawn" never exceeds this; reserving it keeps spawning free of reallocation.
constexpr int32_t typicalCrowd = 200;

// One player's view of the terrain: its own changes show from its next step on.
class MarchlingWorld : public IMarchlingWorld {
public:
    MarchlingWorld(ChunkedWorld* world, int player) : world_(world), player_(player) {}

    int width() const override { return world_->width(); }
    int height() const override { return world_->height(); }
    // Solid checks and changes carry player_, while isIndestructible and wrapPoint take no player
    // and so are the same for everyone.
    bool isSolid(int x, int y) const override { return world_->isSolid(player_, x, y); }
    bool isIndestructible(int x, int y) const override { return world_->isIndestructible(x, y); }
    void fill(int x, int y) override { world_->fill(player_, x, y); }
    void clear(int x, int y) override { world_->clear(player_, x, y); }
    void wrapPoint(int& x, int& y) const override { world_->wrapPoint(x, y); }

private:
    ChunkedWorld* world_;
    int player_;
};

template <typename T>
void feed(IHasher& hasher, T value)
{
    static_assert(std::is_integral_v<T>);
    using Unsigned = std::make_unsigned_t<T>;
    // Converting to the unsigned type first keeps the shifts well defined for negative values; an
    // int32_t of -2 feeds FE FF FF FF, least significant byte first.
    const auto bits = static_cast<Unsigned>(value);
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    hasher.update(bytes, sizeof(T));
}

void feed(IHasher& hasher, bool value)
{
    // A bool always feeds one byte, 1 or 0, whatever its stored representation.
    feed<uint8_t>(hasher, value ? 1 : 0);
}

// Marchlings that are busy or falling step first; the rest by facing, position and id,
// a total order, so the result does not depend on the sort algorithm.
bool isSpecial(const Marchling& m)
{
    return (m.hasActivity && m.trigger == triggerImmediate) || m.falling;
}

bool stepsBefore(const Marchling& a, const Marchling& b)
{
    const bool specialA = isSpecial(a);
    const bool specialB = isSpecial(b);
    // Special marchlings sort before plain ones, so the plain ones form one run at the end, which
    // partition_point in tick relies on.
    if (specialA != specialB) {
        return specialA;
    }
    const bool rightA = a.facing != 0;
    const bool rightB = b.facing != 0;
    if (rightA != rightB) {
        return !rightA;
    }
    if (a.x != b.x) {
        return a.x < b.x;
    }
    if (a.y != b.y) {
        return a.y < b.y;
    }
    return a.id < b.id;
}

bool passesFilter(const Marchling& m, int32_t directionFilter)
{
    // anyFacing, or any value other than 1 and 2, lets every marchling through.
    return !(directionFilter == facingLeftOnly && m.facing != 0) &&
        !(directionFilter == facingRightOnly && m.facing == 0);
}

bool isReachable(const Marchling& m, int32_t directionFilter, uint8_t trigger)
{
    // A falling marchling can only be reached by an order that waits for a trigger, as in
    // findNearestMarchling's allowFalling.
    return (!m.falling || trigger != triggerImmediate) && passesFilter(m, directionFilter);
}

int64_t axisDistance(int32_t from, int32_t to, bool wrap, int32_t size)
{
    int64_t d = static_cast<int64_t>(from) - to;
    if (d < 0) {
        d = -d;
    }
    if (wrap) {
        // On a wrapping axis the shorter way round wins: with size 1000, from 10 to 990 gives
        // min(980, 20) = 20.
        d = std::min(d, static_cast<int64_t>(size) - d);
    }
    // When d exceeds size, size - d is negative, and this keeps the result non-negative.
    return d < 0 ? -d : d;
}

}  // namespace

PlayerState::PlayerState(const Setup& setup)
    : player_(setup.player), spawnX_(setup.spawnX), spawnY_(setup.spawnY), remainingToSpawn_(setup.remainingToSpawn),
      spawnInterval_(setup.spawnIntervalMicros), framePeriod_(setup.framePeriodMicros),
      nextFacing_(setup.nextFacing != 0 ? 1 : 0), colour_(setup.colour), orderCounts_(setup.orderCounts),
      worldWidth_(setup.worldWidth), worldHeight_(setup.worldHeight), wrapX_(setup.wrapX), wrapY_(setup.wrapY)
{
    // A negative count reserves nothing, and a larger one reserves no more than typicalCrowd.
    marchlings_.reserve(static_cast<size_t>(std::clamp(remainingToSpawn_, 0, typicalCrowd)));
}

void PlayerState::tick(ChunkedWorld& world, bool& hit)
{
    // hit ends the frame true if any marchling's digging struck indestructible terrain this frame.
    hit = false;
    // Sorting first makes the stepping order, and so which marchling changes the terrain first,
    // independent of the list order left by spawning, orders or exits.
    std::sort(marchlings_.begin(), marchlings_.end(), stepsBefore);
    const size_t firstPlain = static_cast<size_t>(
        std::partition_point(marchlings_.begin(), marchlings_.end(), isSpecial) - marchlings_.begin());

    MarchlingWorld view(&world, player_);
    for (size_t i = 0; i < firstPlain; ++i) {
        marchlings_[i].advance(view, walkSpeed_, hit);
    }
    // Of plain marchlings sharing a pixel and a facing only the first moves, so a crowd
    // that met on one pixel spreads out again, one more each frame.
    bool anyStepped = false;
    Marchling lastBefore;
    for (size_t i = firstPlain; i < marchlings_.size(); ++i) {
        Marchling& m = marchlings_[i];
        // With three plain marchlings on one pixel facing the same way, only the first advances
        // this frame; the others are compared with its position before it stepped.
        if (anyStepped && m.x == lastBefore.x && m.y == lastBefore.y && m.facing == lastBefore.facing) {
            continue;
        }
        // anyStepped keeps the default lastBefore at (0, 0) facing left from holding back a real
        // marchling standing there.
        anyStepped = true;
        // Copied before advance, so the comparison uses the pre-step position and facing.
        lastBefore = m;
        m.advance(view, walkSpeed_, hit);
    }

    if (remainingToSpawn_ > 0) {
        spawnTimer_ += framePeriod_;
        // The strict comparison means a timer exactly equal to the interval waits one more frame;
        // at most one marchling spawns per frame. With frames of 16667 and an interval of 50000,
        // the fourth frame spawns (66668), leaving 16668.
        if (spawnTimer_ > spawnInterval_) {
            spawn();
        }
    }
}

void PlayerState::spawn()
{
    // A new marchling starts falling, so it steps among the special ones and immediate orders skip
    // it until it lands; facings alternate from one spawn to the next.
    Marchling m;
    m.id = nextId_;
    m.x = spawnX_;
    m.y = spawnY_;
    m.facing = nextFacing_;
    m.falling = true;
    marchlings_.push_back(m);
    ++nextId_;
    spawnTimer_ -= spawnInterval_;
    --remainingToSpawn_;
    nextFacing_ = nextFacing_ != 0 ? 0 : 1;
}

bool PlayerState::giveOrder(const GlintmarchOrder& order)
{
    if (const auto* speed = std::get_if<WalkSpeedOrder>(&order)) {
        walkSpeed_ = speed->speed;
        return true;
    }
    const MarchlingOrder& ordered = std::get<MarchlingOrder>(order);
    BV_ASSERT(ordered.activity < activityCount && ordered.trigger < triggerCount);
    // With an id, the marchling at that position must match it; without one, whichever marchling
    // sits there takes the order.
    if (ordered.index >= marchlings_.size() || (ordered.id && marchlings_[ordered.index].id != *ordered.id)) {
        return false;
    }
    if (orderCounts_[ordered.activity] <= 0) {
        return false;
    }
    // Supply is spent only after every check has passed, so a refused order costs nothing.
    --orderCounts_[ordered.activity];
    marchlings_[ordered.index].setOrder(ordered.activity, ordered.trigger);
    return true;
}

std::vector<uint8_t> PlayerState::encodePendingClick(const ClickOrder& click) const
{
    // An immediate order never goes to a falling marchling.
    const std::optional<uint16_t> index =
        findNearestMarchling(click.x, click.y, click.directionFilter, click.trigger != triggerImmediate);
    if (!index) {
        // No marchling in reach gives no bytes; the supply is checked only when giveOrder applies
        // the order.
        return {};
    }
    // The id is left out, so the order names only the list position.
    return encodeOrder(MarchlingOrder{*index, std::nullopt, click.activity, click.trigger});
}

std::optional<uint16_t> PlayerState::findNearestMarchling(int32_t x, int32_t y, int32_t directionFilter,
                                                          bool allowFalling) const
{
    // Orders address marchlings by a 16-bit position in the list.
    const size_t count = std::min<size_t>(marchlings_.size(), 0x10000);
    std::optional<uint16_t> best;
    int64_t bestDistance = 0;
    for (size_t i = 0; i < count; ++i) {
        const Marchling& m = marchlings_[i];
        if ((m.falling && !allowFalling) || !passesFilter(m, directionFilter)) {
            continue;
        }
        const int64_t dx = axisDistance(x, m.x, wrapX_, worldWidth_);
        const int64_t dy = axisDistance(y, m.y, wrapY_, worldHeight_);
        // Checked per axis first, so that far-off points cannot overflow the square.
        if (dx > clickRadius || dy > clickRadius) {
            continue;
        }
        const int64_t distance = dx * dx + dy * dy;
        // dx = dy = 120 passes the per-axis check, but 28800 > 22500 puts it outside the circle.
        if (distance > clickRadius * clickRadius) {
            continue;
        }
        // Only a strictly smaller distance replaces best, so of equal distances the lower position
        // wins.
        if (!best || distance < bestDistance) {
            best = static_cast<uint16_t>(i);
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<MapPoint> PlayerState::wouldOrderApply(const ClickOrder& click) const
{
    // Also checks the activity code and the remaining supply, so the answer matches what giveOrder
    // would accept; it gives the chosen marchling's position.
    if (marchlings_.empty() || click.activity >= activityCount || orderCounts_[click.activity] <= 0) {
        return std::nullopt;
    }
    const std::optional<uint16_t> index =
        findNearestMarchling(click.x, click.y, click.directionFilter, click.trigger != triggerImmediate);
    if (!index) {
        return std::nullopt;
    }
    const Marchling& m = marchlings_[*index];
    return MapPoint{m.x, m.y};
}

int PlayerState::collectExited(const ChunkedWorld& world, MapPoint exit, int radius)
{
    // Squared in 64 bits, so a large radius cannot overflow int.
    const int64_t limit = static_cast<int64_t>(radius) * radius;
    int count = 0;
    size_t kept = 0;
    // Compacts the list in place, keeping the order of those left and returning how many exited;
    // later positions shift, so indices taken before no longer name the same marchlings.
    for (size_t i = 0; i < marchlings_.size(); ++i) {
        if (world.wrappedDistanceSquared({marchlings_[i].x, marchlings_[i].y}, exit) <= limit) {
            ++count;
        } else {
            marchlings_[kept++] = marchlings_[i];
        }
    }
    marchlings_.resize(kept);
    return count;
}

void PlayerState::hash(IHasher& hasher) const
{
    feed(hasher, player_);
    feed(hasher, spawnX_);
    feed(hasher, spawnY_);
    feed(hasher, remainingToSpawn_);
    feed(hasher, spawnTimer_);
    feed(hasher, nextFacing_);
    for (const Marchling& m : marchlings_) {
        feed(hasher, m.id);
        feed(hasher, m.x);
        feed(hasher, m.y);
        feed(hasher, m.facing);
        feed(hasher, m.hasActivity);
        // The activity is fed only while hasActivity holds, so the leftover code of a finished
        // activity does not change the hash.
        if (m.hasActivity) {
            feed(hasher, m.activity);
        }
        feed(hasher, m.trigger);
        feed(hasher, m.progress);
        feed(hasher, m.age);
        feed(hasher, m.falling);
    }
    for (const int32_t count : orderCounts_) {
        feed(hasher, count);
    }
}

void PlayerState::drawMarchlings(WrapView& view, int32_t directionFilter, uint8_t trigger) const
{
    // Reachable marchlings are drawn first, then the icon of every waiting trigger with a flag for
    // facing left, then the entry point.
    for (const Marchling& m : marchlings_) {
        if (isReachable(m, directionFilter, trigger)) {
            view.drawMarchling({m.x, m.y});
        }
    }
    for (const Marchling& m : marchlings_) {
        // Codes at or past triggerCount are skipped, so triggerInfos is never indexed out of
        // range.
        if (m.trigger != triggerImmediate && m.trigger < triggerCount) {
            view.drawSprite(triggerInfos[m.trigger].icon, static_cast<float>(m.x), static_cast<float>(m.y + 23), 1.0f,
                            0.0f, m.facing == 0);
        }
    }
    view.drawEntry({spawnX_, spawnY_});
}

void PlayerState::drawOtherMarchlings(WrapView& view, int32_t directionFilter, uint8_t trigger) const
{
    // Draws exactly the marchlings that drawMarchlings leaves out for the same filter and trigger.
    for (const Marchling& m : marchlings_) {
        if (!isReachable(m, directionFilter, trigger)) {
            view.drawMarchling({m.x, m.y});
        }
    }
}
