#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "TransportDiagnostics.h"

// The first byte of every datagram of the game protocol.
enum class DatagramKind : uint8_t {
    hello = 1,    // client to server: the game's authentication token
    confirm = 2,  // server to client: the token was taken
    orders = 3,   // both directions: order frames and their acknowledgement
};

// The channel to a game server that carries the order datagrams.
class IDatagramChannel {
public:
    virtual ~IDatagramChannel() = default;
    virtual bool send(const uint8_t* data, size_t length) = 0;
    virtual void receive(std::function<void(const uint8_t*, size_t)> onDatagram) = 0;
    virtual bool isOpen() = 0;
    virtual std::optional<TransportDiagnostics> diagnostics() = 0;
};
