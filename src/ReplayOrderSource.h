#pragma once

#include "IOrderSource.h"

class Recording;

// Feeds a replay from a recording: delayFrames empty frames, then the recorded chunks
// in order, then empty frames for as long as the game is stepped. Never stalls.
class ReplayOrderSource : public IOrderSource {
public:
    // The recording is not owned and must outlive the source. Throws
    // std::runtime_error unless numPlayers is the recording's player count (at least 1),
    // localPlayer one of them and the delay within 1..255 frames.
    ReplayOrderSource(const Recording* recording, int localPlayer, int numPlayers, int delayFrames);

    bool exchange(bool gameFinished, PlayerOrders localOrders, FrameOrders& ordersPerPlayer,
                  PlayerOrders& localOrderEcho) override;

private:
    const Recording* recording_;
    int localPlayer_;
    int numPlayers_;
    int delayFrames_;
    int call_ = 0;
};
