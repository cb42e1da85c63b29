#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "IDatagramChannel.h"
#include "SocketPlatform.h"

// The channel to a game server: a non-blocking UDP socket connected to the server's
// address, so that only the server's datagrams are received.
class UDPClient : public SocketPlatform::SocketBase, public IDatagramChannel {
public:
    UDPClient(const std::string& host, uint16_t port);

    bool send(const uint8_t* data, size_t length) override;
    void receive(std::function<void(const uint8_t*, size_t)> onDatagram) override;
    bool isOpen() override;
    std::optional<TransportDiagnostics> diagnostics() override;

private:
    void open(const std::string& host, uint16_t port);

    SocketPlatform::Address serverAddress_;
};

// Time source of the confirm handshake, replaceable so that its waiting can be tested.
struct ConfirmTiming {
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds d) {
        std::this_thread::sleep_for(d);
    };
    std::chrono::milliseconds helloInterval{200};
    // A server that never answers must not hold the client for ever.
    std::chrono::milliseconds limit{10000};
};

// Sends the hello with the game's token until the server confirms. Throws when the
// channel closes or no confirm arrives within the limit.
void confirmDatagramChannel(IDatagramChannel& channel, uint64_t authToken, const ConfirmTiming& timing = {});
