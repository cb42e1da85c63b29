/*
 * Replays a recording as an order source: each call to exchange hands out one frame of orders for
 * every player plus the local player's echo, with the recorded frames held back by the delay. The
 * constructor checks the player count against the recording, the local player's range and the
 * delay's range, and the only state that changes afterwards is the call counter.
 */
#include "ReplayOrderSource.h"

#include <stdexcept>

#include "Recording.h"

namespace {

// Delay frames travel as an unsigned byte everywhere else.
constexpr int maxDelayFrames = 255;

}  // namespace

ReplayOrderSource::ReplayOrderSource(const Recording* recording, int localPlayer, int numPlayers, int delayFrames)
    : recording_(recording), localPlayer_(localPlayer), numPlayers_(numPlayers), delayFrames_(delayFrames)
{
    // Checked in this order, so a count below 1 is reported as such before it is compared with the
    // recording's count.
    if (numPlayers < 1)
        throw std::runtime_error("Replay order source: the number of players must be at least 1");
    // Frames before and after the delay must have the same number of entries.
    if (static_cast<size_t>(numPlayers) != recording->numPlayers())
        throw std::runtime_error("Replay order source: the number of players differs from the recording's");
    if (localPlayer < 0 || localPlayer >= numPlayers)
        throw std::runtime_error("Replay order source: the local player must be one of the players");
    if (delayFrames < 1 || delayFrames > maxDelayFrames)
        throw std::runtime_error("Replay order source: the delay must be between 1 and 255 frames");
}

// The local orders argument is unnamed and ignored, and the result is always true, so a caller
// never waits on this source.
bool ReplayOrderSource::exchange(bool gameFinished, PlayerOrders, FrameOrders& ordersPerPlayer,
                                 PlayerOrders& localOrderEcho)
{
    // With delayFrames_ 2, calls 0 and 1 give numPlayers_ empty entries, and call 2 gives recorded
    // frame 0, call 3 frame 1, and so on.
    if (call_ < delayFrames_)
        ordersPerPlayer.assign(static_cast<size_t>(numPlayers_), PlayerOrders{});
    else
        ordersPerPlayer = recording_->frameOrders(call_ - delayFrames_);
    // Cleared first, so once the game is finished the echo stays empty. Until then it is the
    // recording's orders for this call's index, which that frame reaches delayFrames_ calls later.
    localOrderEcho.clear();
    if (!gameFinished)
        localOrderEcho = recording_->playerOrders(call_, localPlayer_);
    ++call_;
    return true;
}
