/*
 * Feeds a game without a server. The constructor checks its parameters and fills the delay queue
 * with delayFrames empty orders. Each exchange then moves the oldest queued orders into the local
 * player's slot and queues the new ones. With a delay of 3, orders given in step 0 come back in
 * step 3.
 */
#include "LocalOnlyOrderSource.h"

#include <stdexcept>
#include <utility>

#include "AssertCondition.h"

namespace {

// Delay frames travel as an unsigned byte everywhere else.
constexpr int maxDelayFrames = 255;

}  // namespace

LocalOnlyOrderSource::LocalOnlyOrderSource(int numPlayers, int localPlayer, int delayFrames, bool record)
    : numPlayers_(numPlayers), localPlayer_(localPlayer), record_(record)
{
    if (numPlayers < 1)
        throw std::runtime_error("Local order source: the number of players must be at least 1");
    if (localPlayer < 0 || localPlayer >= numPlayers)
        throw std::runtime_error("Local order source: the local player must be one of the players");
    if (delayFrames < 1 || delayFrames > maxDelayFrames)
        throw std::runtime_error("Local order source: the delay must be between 1 and 255 frames");
    if (record && numPlayers != 1)
        throw std::runtime_error("Local order source: only a one-player game can be recorded");
    // Pre-filling with empty orders makes the first delayFrames exchanges return empty local
    // orders and keeps the queue length constant.
    delayQueue_.resize(static_cast<size_t>(delayFrames));
}

bool LocalOnlyOrderSource::exchange(bool, PlayerOrders localOrders, FrameOrders& ordersPerPlayer,
                                    PlayerOrders& localOrderEcho)
{
    ordersPerPlayer.assign(static_cast<size_t>(numPlayers_), PlayerOrders{});
    // The queue always holds delayFrames entries, at least one, because each pop is followed by a
    // push.
    ordersPerPlayer[static_cast<size_t>(localPlayer_)] = std::move(delayQueue_.front());
    delayQueue_.pop_front();
    delayQueue_.push_back(localOrders);
    if (record_) {
        PackedFrameOrders packed;
        // The recording keeps this step's submitted orders, not the delayed ones returned in
        // ordersPerPlayer.
        packPlayerOrders(localOrders, packed);
        recordedFrames_.push_back(std::move(packed));
    }
    localOrderEcho = std::move(localOrders);
    return true;
}

std::vector<PackedFrameOrders> LocalOnlyOrderSource::takeRecordedFrames()
{
    BV_ASSERT(record_);
    // The recording is left empty, so a later call returns only frames recorded after this one.
    return std::exchange(recordedFrames_, {});
}
