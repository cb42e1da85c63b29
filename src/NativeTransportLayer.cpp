/*
 * Makes the client's channels for one host and base port. Every reliable channel is a new
 * TCPClient. A datagram channel is taken over from the lobby channel when that channel holds one;
 * otherwise a UDP client is opened on the base port plus an offset and confirmed with the auth
 * token before it is returned.
 */
#include "NativeTransportLayer.h"

#include <stdexcept>
#include <utility>

NativeTransportLayer::NativeTransportLayer(std::string host, uint16_t basePort, ConfirmTiming confirmTiming,
                                           TCPTiming tcpTiming)
    : host_(std::move(host)), basePort_(basePort), confirmTiming_(confirmTiming), tcpTiming_(tcpTiming)
{
}

std::shared_ptr<IReliableChannel> NativeTransportLayer::createReliableChannel()
{
    return std::make_shared<TCPClient>(host_, basePort_, tcpTiming_);
}

std::unique_ptr<IDatagramChannel> NativeTransportLayer::createDatagramChannel(IReliableChannel& lobbyChannel,
                                                                              uint16_t portOffset, uint64_t authToken)
{
    // When the lobby channel already carries a datagram channel, it is handed over, and the offset
    // and token go unused.
    if (lobbyChannel.hasDatagramChannel())
        return lobbyChannel.takeDatagramChannel();

    // The game server's port wraps around past 65535.
    const uint16_t port = static_cast<uint16_t>((uint32_t{basePort_} + portOffset) % 65536u);
    auto channel = std::make_unique<UDPClient>(host_, port);
    if (!channel->isOpen())
        throw std::runtime_error("Failed to connect to server");
    // The token is confirmed before the channel is handed out, using the timing given at
    // construction.
    confirmDatagramChannel(*channel, authToken, confirmTiming_);
    return channel;
}
