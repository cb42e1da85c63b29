#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "TransportDiagnostics.h"

// The channel to a game server that carries the order datagrams.
class IDatagramChannel {
public:
    virtual ~IDatagramChannel() = default;
    virtual bool send(const uint8_t* data, size_t length) = 0;
    virtual void receive(std::function<void(const uint8_t*, size_t)> onDatagram) = 0;
    virtual bool isOpen() = 0;
    virtual std::optional<TransportDiagnostics> diagnostics() = 0;
};
