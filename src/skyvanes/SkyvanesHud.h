#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// What the status bar shows of the local player's view of the game.
struct SkyvanesStatus {
    // Per player in player order: the health (the local player's from its predicted ship)
    // and the map slot, whose colour the bar takes.
    std::vector<int32_t> health;
    std::vector<uint16_t> slots;
    int32_t missiles = 0;
    // The slot of the locked ship, when there is a lock.
    std::optional<uint16_t> lockedSlot;
    // The locked ship is far away and the lock will be lost: the lock line blinks.
    bool lockWarning = false;
};

// The Skyvanes heads-up display: the status bar at the top of the window (health of every
// ship, missiles, target lock) and the info line at its bottom (team and time left).
class SkyvanesHud {
public:
    // The width of the status bar's bars where the display has room for every player's bar on
    // one line; narrower displays get narrower bars.
    static constexpr float fullBarWidth = 180.0f;

    static void drawStatusBar(const SkyvanesStatus& status);
    // The team is named only when it differs from the slot; seconds below 0 show as 0.
    static void drawInfoLine(uint16_t slot, int32_t team, int64_t remainingSeconds);
};
