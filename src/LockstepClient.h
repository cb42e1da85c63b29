#pragma once

#include <cstdint>
#include <deque>
#include <iostream>
#include <memory>
#include <optional>

#include "IDatagramChannel.h"
#include "PlayerOrders.h"
#include "TransportDiagnostics.h"

// The client side of the lockstep exchange with a game server. Own frames are resent
// until the server acknowledges them; the server's frames are taken in order, each
// exactly once. No timers: a missing server frame only means no frame is ready.
class LockstepClient {
public:
    // Takes over the channel. Starts with delayFrames frames of empty orders, the frames
    // played before the first orders can have made the round trip.
    LockstepClient(std::unique_ptr<IDatagramChannel> channel, int numPlayers, int delayFrames,
                   std::ostream& log = std::cout);
    ~LockstepClient();

    LockstepClient(const LockstepClient&) = delete;
    LockstepClient& operator=(const LockstepClient&) = delete;

    // One exchange step while the game runs; out becomes the next frame or stays empty.
    // Throws "Lost connection to server" once the channel has closed.
    void communicate(FrameOrders& out);
    // The same step once the game has finished and no more orders are submitted.
    void communicateAfterEnd(FrameOrders& out);
    // Queues a copy of the orders as the next own frame; it goes out in the next step.
    void submitLocalOrders(const PlayerOrders& orders);

    std::optional<TransportDiagnostics> diagnostics();

private:
    class FrameStream;

    void communicate_Internal(FrameOrders& out);

    std::unique_ptr<IDatagramChannel> channel_;
    std::unique_ptr<FrameStream> stream_;
    int numPlayers_;
    int delayFrames_;
    std::deque<FrameOrders> ready_;
};
