#pragma once

#include <deque>
#include <vector>

#include "IOrderSource.h"

// Feeds a game without any server: the local player's orders come back out of a delay
// queue delayFrames steps later; every other player's entry stays empty. With record
// set (one player only) each step's orders are kept packed for the uploaded recording.
class LocalOnlyOrderSource : public IOrderSource {
public:
    // Throws std::runtime_error for a player count below 1, a local player outside the
    // players, a delay outside 1..255, or recording with more than one player.
    LocalOnlyOrderSource(int numPlayers, int localPlayer, int delayFrames, bool record);

    bool exchange(bool gameFinished, PlayerOrders localOrders, FrameOrders& ordersPerPlayer,
                  PlayerOrders& localOrderEcho) override;

    // Moves the recorded frames out; only for a recording source.
    std::vector<PackedFrameOrders> takeRecordedFrames();

private:
    int numPlayers_;
    int localPlayer_;
    bool record_;
    std::deque<PlayerOrders> delayQueue_;
    std::vector<PackedFrameOrders> recordedFrames_;
};
