/*
 * Wraps a LockstepClient as an order source. Each exchange asks the client for the next frame's
 * orders and counts calls that get none as stalled frames. Diagnostics are logged at report points
 * during a stall and once when a long stall ends.
 */
#include "NetworkOrderSource.h"

#include <utility>

namespace {

constexpr int firstStallReport = 60;
constexpr int stallReportInterval = 300;

// Reports fall on stalled frame 60 and then on every multiple of 300. For example, 60 and 300 are
// reported, while 120 and 299 are not.
bool isStallReportDue(int stalled)
{
    return stalled == firstStallReport || (stalled > firstStallReport && stalled % stallReportInterval == 0);
}

}  // namespace

NetworkOrderSource::NetworkOrderSource(std::shared_ptr<LockstepClient> client, std::ostream& log)
    : client_(std::move(client)), log_(log)
{
}

bool NetworkOrderSource::exchange(bool gameFinished, PlayerOrders localOrders, FrameOrders& ordersPerPlayer,
                                  PlayerOrders& localOrderEcho)
{
    FrameOrders frame;
    // After the game has finished, the client is asked with communicateAfterEnd, and no local
    // orders are submitted below.
    if (gameFinished)
        client_->communicateAfterEnd(frame);
    else
        client_->communicate(frame);

    // An empty frame means nothing arrived. The out parameters are left untouched, and the local
    // orders passed in are neither kept nor submitted.
    if (frame.empty()) {
        ++stalled_;
        if (isStallReportDue(stalled_)) {
            if (auto d = client_->diagnostics()) {
                log_ << "=== Client stall (" << stalled_ << " frames) ==="
                     << " sent=" << d->sent << " recv=" << d->recv << " send_fail=" << d->send_fail
                     << " last_send=" << d->last_send << "B"
                     << " last_recv=" << d->last_recv << "B"
                     << " buffered=" << d->buffered << " dc=" << d->dc << " pc=" << d->pc << " ice=" << d->ice
                     << std::endl;
            }
        }
        return false;
    }

    // The resolved line is logged only for a stall long enough to have been reported, 60 frames or
    // more.
    if (stalled_ >= firstStallReport) {
        if (auto d = client_->diagnostics()) {
            log_ << "=== Client stall resolved after " << stalled_ << " frames ==="
                 << " sent=" << d->sent << " recv=" << d->recv << std::endl;
        }
    }
    stalled_ = 0;
    ordersPerPlayer = std::move(frame);
    // The echo holds exactly the orders submitted for this frame, so the caller can see what was
    // sent.
    localOrderEcho = std::move(localOrders);
    if (!gameFinished)
        client_->submitLocalOrders(localOrderEcho);
    return true;
}

std::unique_ptr<IOrderSource> makeNetworkOrderSource(std::shared_ptr<LockstepClient> client, std::ostream& log)
{
    return std::make_unique<NetworkOrderSource>(std::move(client), log);
}
