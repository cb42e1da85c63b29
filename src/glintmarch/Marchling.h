#pragma once

#include <cstdint>

class IMarchlingWorld;

// One walking creature. It stands at (x, y) on the ground pixel (x, y - 1) and carries
// at most one ordered activity, which either runs (trigger 0) or waits for its trigger.
struct Marchling {
    // Spawn number within its player.
    uint16_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    // Nonzero: walking right.
    uint8_t facing = 0;
    uint8_t activity = 0;
    bool hasActivity = false;
    uint8_t trigger = 0;
    int32_t progress = 0;
    // Steps since the activity started, for the activities with a time limit.
    int32_t age = 0;
    bool falling = false;

    // Replaces any earlier activity.
    void setOrder(uint8_t newActivity, uint8_t newTrigger);

    // One simulation frame: one step, or up to walkSpeed steps for a plain walker; the
    // position is wrapped into the world after each.
    void advance(IMarchlingWorld& world, uint8_t walkSpeed, bool& hit);
    // One step, firing a waiting trigger first where a look-ahead on a copy says so.
    void stepWithTriggers(IMarchlingWorld& world, bool& hit);
    // One step: fall, run the active activity, or walk. hit is set when digging struck
    // indestructible terrain.
    void step(IMarchlingWorld& world, bool& hit);

    bool isActive(uint8_t code) const { return hasActivity && trigger == 0 && activity == code; }
};
