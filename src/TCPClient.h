#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "IDatagramChannel.h"
#include "IReliableChannel.h"
#include "SocketPlatform.h"

// The lobby connection: a non-blocking TCP client that connects in the background and
// carries messages framed by a 32-bit big-endian length.
class TCPClient : public SocketPlatform::SocketBase, public IReliableChannel {
public:
    // A send whose bytes cannot go out for this long gives up and drops the connection.
    static constexpr std::chrono::milliseconds defaultSendStallLimit{10000};

    TCPClient(const std::string& host, uint16_t port,
              std::chrono::milliseconds sendStallLimit = defaultSendStallLimit);
    ~TCPClient() override;

    void close() override;

    bool pollConnect() override;
    bool send(const uint8_t* data, size_t length) override;
    void receive(std::function<void(const uint8_t*, size_t)> onMessage, bool onlyOne) override;
    void disconnect() override;
    bool isConnected() override;
    int connectionState() override;
    std::string errorDetail() override;
    bool hasDatagramChannel() override;
    std::unique_ptr<IDatagramChannel> takeDatagramChannel() override;

private:
    static constexpr int disconnected = 0;
    static constexpr int connecting = 1;
    static constexpr int connected = 2;

    void failConnect(int error);
    bool sendAll(const uint8_t* data, size_t length, bool failOnFirstWouldBlock);
    void readAvailable();
    void deliver(const std::function<void(const uint8_t*, size_t)>& onMessage, bool onlyOne);

    sockaddr_in serverAddress_{};
    int state_ = disconnected;
    std::vector<uint8_t> buffer_;
    uint64_t buffered_ = 0;
    std::chrono::milliseconds sendStallLimit_;
};
