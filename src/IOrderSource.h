#pragma once

#include "PlayerOrders.h"

// Where each simulation frame's orders come from: a local delay queue, the game
// server, or a recording. Called once per simulation step.
class IOrderSource {
public:
    virtual ~IOrderSource() = default;

    // Hands over this step's local orders; on true, ordersPerPlayer holds the next
    // frame (one entry per player) and localOrderEcho the local orders of this step.
    virtual bool exchange(bool gameFinished, PlayerOrders localOrders, FrameOrders& ordersPerPlayer,
                          PlayerOrders& localOrderEcho) = 0;
};
