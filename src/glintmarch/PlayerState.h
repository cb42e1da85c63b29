#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ClickOrder.h"
#include "GlintmarchOrders.h"
#include "MapInfo.h"
#include "Marchling.h"
#include "OrderCodes.h"

class ChunkedWorld;
class IHasher;
class WrapView;

// One player's crowd of marchlings, its spawning and its supply of orders. Every client
// keeps one per player and advances it identically from the same order bytes.
class PlayerState {
public:
    struct Setup {
        // The player's position in the running game's player list.
        int32_t player = 0;
        int32_t spawnX = 0;
        int32_t spawnY = 0;
        int32_t remainingToSpawn = 0;
        uint64_t spawnIntervalMicros = 0;
        uint64_t framePeriodMicros = 0;
        // Facing of the first marchling; later ones alternate.
        uint8_t nextFacing = 0;
        // Red, green, blue, alpha.
        std::array<uint8_t, 4> colour{};
        int32_t worldWidth = 0;
        int32_t worldHeight = 0;
        // The map's view-wrap flags: they govern the click distance.
        bool wrapX = false;
        bool wrapY = false;
        std::array<int32_t, activityCount> orderCounts{};
    };

    explicit PlayerState(const Setup& setup);

    // One simulation step; hit is set when a digging marchling struck indestructible terrain.
    void tick(ChunkedWorld& world, bool& hit);

    // Applies a decoded order of this player. True when it was applied; false when refused
    // for want of supply, or when it names a marchling the player does not have (a peer's
    // fault, refused alike on every client).
    bool giveOrder(const GlintmarchOrder& order);
    // The order bytes for a click, or empty when no marchling qualifies.
    std::vector<uint8_t> encodePendingClick(const ClickOrder& click) const;
    std::optional<uint16_t> findNearestMarchling(int32_t x, int32_t y, int32_t directionFilter,
                                                 bool allowFalling) const;
    // Where the marchling stands that this click would order, if it would be accepted now.
    std::optional<MapPoint> wouldOrderApply(const ClickOrder& click) const;
    // Removes the marchlings within radius of the exit and returns how many.
    int collectExited(const ChunkedWorld& world, MapPoint exit, int radius);

    void hash(IHasher& hasher) const;

    // The marchlings an order with this filter and trigger could reach, the trigger icons
    // and the entry; drawOtherMarchlings draws exactly the marchlings this one leaves out.
    void drawMarchlings(WrapView& view, int32_t directionFilter, uint8_t trigger) const;
    void drawOtherMarchlings(WrapView& view, int32_t directionFilter, uint8_t trigger) const;

    int32_t player() const { return player_; }
    MapPoint spawnPoint() const { return {spawnX_, spawnY_}; }
    int32_t remainingToSpawn() const { return remainingToSpawn_; }
    const std::array<uint8_t, 4>& colour() const { return colour_; }
    const std::vector<Marchling>& marchlings() const { return marchlings_; }
    const std::array<int32_t, activityCount>& orderCounts() const { return orderCounts_; }
    uint8_t walkSpeed() const { return walkSpeed_; }

private:
    void spawn();

    int32_t player_;
    int32_t spawnX_;
    int32_t spawnY_;
    int32_t remainingToSpawn_;
    uint64_t spawnInterval_;
    uint64_t framePeriod_;
    uint64_t spawnTimer_ = 0;
    uint8_t nextFacing_;
    std::array<uint8_t, 4> colour_;
    uint16_t nextId_ = 0;
    std::vector<Marchling> marchlings_;
    std::array<int32_t, activityCount> orderCounts_;
    int32_t worldWidth_;
    int32_t worldHeight_;
    bool wrapX_;
    bool wrapY_;
    uint8_t walkSpeed_ = 1;
};
