#pragma once

#include <cstdint>
#include <string>

#include "ITransportLayer.h"
#include "TCPClient.h"
#include "UDPClient.h"

// Makes the lobby's TCP channel and the game servers' UDP channels for one server host
// and base port.
class NativeTransportLayer : public ITransportLayer {
public:
    NativeTransportLayer(std::string host, uint16_t basePort, ConfirmTiming confirmTiming = {},
                         TCPTiming tcpTiming = {});

    std::shared_ptr<IReliableChannel> createReliableChannel() override;
    std::unique_ptr<IDatagramChannel> createDatagramChannel(IReliableChannel& lobbyChannel, uint16_t portOffset,
                                                            uint64_t authToken) override;

private:
    std::string host_;
    uint16_t basePort_;
    ConfirmTiming confirmTiming_;
    TCPTiming tcpTiming_;
};
