#pragma once

#include <cstdint>

// An order aimed at a map point, as the running game queues it until the next frame
// turns it into order bytes.
struct ClickOrder {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t activity = 0;
    uint8_t trigger = 0;
    // A DirectionFilter.
    int32_t directionFilter = 0;
};
