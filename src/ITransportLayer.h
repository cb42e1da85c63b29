#pragma once

#include <cstdint>
#include <memory>

#include "IDatagramChannel.h"
#include "IReliableChannel.h"

// Makes the channels to the lobby server and the game servers, so that the rest of the
// client sees only the channel interfaces.
class ITransportLayer {
public:
    virtual ~ITransportLayer() = default;
    virtual std::shared_ptr<IReliableChannel> createReliableChannel() = 0;
    virtual std::unique_ptr<IDatagramChannel> createDatagramChannel(IReliableChannel& lobbyChannel, uint16_t portOffset,
                                                                    uint64_t authToken) = 0;
};
