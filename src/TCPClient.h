#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "IDatagramChannel.h"
#include "IReliableChannel.h"
#include "SocketPlatform.h"

// The lobby framing over a byte stream: bytes go into free space and complete messages,
// each a 32-bit big-endian length and that many bytes, come out in order.
class LobbyFrameBuffer {
public:
    // A recording of up to 64 MiB with its message's header; a larger announced length is
    // taken as a broken stream, so a server cannot make the client hold more than about
    // one message.
    static constexpr uint32_t maxMessageLength = 64 * 1024 * 1024 + 64 * 1024;

    LobbyFrameBuffer();

    // At least 4096 free bytes past those buffered, the buffer doubling as often as needed.
    std::span<uint8_t> freeSpace();
    void commit(size_t count);
    // Enough is buffered for any one message, so reading more can wait for delivery.
    bool holdsLargestFrame() const { return buffered_ >= uint64_t{maxMessageLength} + 4; }
    bool hasCompleteMessage() const;
    void clear() { buffered_ = 0; }

    // Hands out complete messages in order, one at most with onlyOne. False when a length
    // beyond the limit is reached. A handler that clears the buffer stops the delivery;
    // what a handler was given is consumed even when it throws.
    bool deliver(const std::function<void(const uint8_t*, size_t)>& onMessage, bool onlyOne);
    // The announced length of the message at the front (at least 4 bytes buffered).
    uint32_t frontLength() const;

private:
    std::vector<uint8_t> buffer_;
    uint64_t buffered_ = 0;
};

// The lobby connection: a non-blocking TCP client that connects in the background and
// carries messages framed by a 32-bit big-endian length.
class TCPClient : public SocketPlatform::SocketBase, public IReliableChannel {
public:
    // A send whose bytes cannot go out for this long gives up and drops the connection.
    static constexpr std::chrono::milliseconds defaultSendStallLimit{10000};

    TCPClient(const std::string& host, uint16_t port, std::chrono::milliseconds sendStallLimit = defaultSendStallLimit);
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

    SocketPlatform::Address serverAddress_;
    int state_ = disconnected;
    LobbyFrameBuffer frames_;
    // The stream has ended; the channel closes once the complete messages are delivered.
    bool streamEnded_ = false;
    std::chrono::milliseconds sendStallLimit_;
};
