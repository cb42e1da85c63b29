#pragma once

#include <iostream>
#include <memory>

#include "IOrderSource.h"
#include "LockstepClient.h"

// Orders exchanged with the game server through the lockstep client. Local orders enter
// the exchange only in steps that receive a frame; a long stall is reported with the
// channel's diagnostics when it has any.
class NetworkOrderSource : public IOrderSource {
public:
    explicit NetworkOrderSource(std::shared_ptr<LockstepClient> client, std::ostream& log = std::cerr);

    bool exchange(bool gameFinished, PlayerOrders localOrders, FrameOrders& ordersPerPlayer,
                  PlayerOrders& localOrderEcho) override;

private:
    std::shared_ptr<LockstepClient> client_;
    int stalled_ = 0;
    std::ostream& log_;
};

std::unique_ptr<IOrderSource> makeNetworkOrderSource(std::shared_ptr<LockstepClient> client,
                                                     std::ostream& log = std::cerr);
