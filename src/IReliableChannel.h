#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IDatagramChannel;

// The framed message channel to the lobby server.
class IReliableChannel {
public:
    // What connectionState reports. A channel goes from connecting to connected and ends
    // disconnected; it never connects again.
    enum ConnectionState : int { disconnected = 0, connecting = 1, connected = 2 };

    virtual ~IReliableChannel() = default;
    virtual bool pollConnect() = 0;
    virtual bool send(const uint8_t* data, size_t length) = 0;
    virtual void receive(std::function<void(const uint8_t*, size_t)> onMessage, bool onlyOne) = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() = 0;
    // One of ConnectionState.
    virtual int connectionState() = 0;
    virtual std::string errorDetail() = 0;
    virtual bool hasDatagramChannel() = 0;
    virtual std::unique_ptr<IDatagramChannel> takeDatagramChannel() = 0;
};
