/*
 * Implements the lobby's reliable channel over a non-blocking TCP socket, with the length-prefixed
 * framing buffer it reads into. The constructor starts the connect and pollConnect finishes it;
 * send and receive act only while connected. send writes a 4-byte big-endian length and then the
 * payload through sendAll, which waits for a full socket up to a stall limit. receive reads into
 * LobbyFrameBuffer until the socket has nothing more or a largest frame is held, then hands
 * complete messages to the handler. close resets the state and discards buffered bytes, so
 * anything undelivered is lost.
 */
#include "TCPClient.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace {

// Starting capacity of the receive buffer; freeSpace doubles it from here.
constexpr size_t initialBufferSize = 65536;
// Least free room offered to each read, so the buffer grows before a read would get only a few
// bytes.
constexpr size_t minimumFreeSpace = 4096;

}  // namespace

TCPClient::TCPClient(const std::string& host, uint16_t port, std::chrono::milliseconds sendStallLimit)
    : sendStallLimit_(sendStallLimit)
{
    // Platform start-up comes before any socket call.
    SocketPlatform::startUp();

    handle_ = SocketPlatform::createStreamSocket();
    if (handle_ == SocketPlatform::invalidHandle)
        throw std::runtime_error("Failed to create socket : " + SocketPlatform::lastSocketErrorText());
    open_ = true;

    std::optional<SocketPlatform::Address> address =
        SocketPlatform::resolveIPv4(host, port, SocketPlatform::SocketKind::Stream);
    if (!address)
        throw std::runtime_error("Invalid server address: " + host);
    serverAddress_ = *address;

    // Non-blocking before connecting, so connectTo returns at once instead of waiting for the
    // handshake.
    if (!SocketPlatform::setNonBlocking(handle_))
        throw std::runtime_error("Failed to set non-blocking mode: " + SocketPlatform::lastSocketErrorText());

    int error = SocketPlatform::connectTo(handle_, serverAddress_);
    if (error == 0) {
        state_ = connected;
        if (!SocketPlatform::setNoDelay(handle_))
            throw std::runtime_error("Failed to set TCP_NODELAY: " + SocketPlatform::lastSocketErrorText());
    } else if (SocketPlatform::isConnectInProgress(error)) {
        state_ = connecting;
    } else {
        // A refused connect leaves the client disconnected without throwing; pollConnect then
        // returns false.
        failConnect(error);
    }
}

TCPClient::~TCPClient()
{
    close();
}

void TCPClient::close()
{
    SocketBase::close();
    state_ = disconnected;
    frames_.clear();
}

void TCPClient::failConnect(int error)
{
    std::cerr << "Connection failed: " << error << '\n';
    close();
}

bool TCPClient::pollConnect()
{
    if (state_ == connected)
        return true;
    if (state_ != connecting)
        return false;

    // A zero timeout makes this a poll that never blocks the frame.
    switch (SocketPlatform::waitWritable(handle_, 0)) {
    case SocketPlatform::WaitResult::Failed:
        std::cerr << "Select error: " << SocketPlatform::lastSocketErrorText() << '\n';
        close();
        return false;
    case SocketPlatform::WaitResult::NotReady:
        return false;
    // Error falls through as well: pendingError reads the connect's actual result.
    case SocketPlatform::WaitResult::Error:
    case SocketPlatform::WaitResult::Ready:
        break;
    }

    int error = SocketPlatform::pendingError(handle_);
    if (error != 0) {
        failConnect(error);
        return false;
    }
    state_ = connected;
    if (!SocketPlatform::setNoDelay(handle_))
        std::cerr << "Warning: Failed to set TCP_NODELAY: " << SocketPlatform::lastSocketErrorText() << '\n';
    return true;
}

bool TCPClient::send(const uint8_t* data, size_t length)
{
    if (state_ != connected || data == nullptr || length == 0)
        return false;
    if (length > UINT32_MAX) {
        std::cerr << "Failed to send message: " << EMSGSIZE << '\n';
        return false;
    }

    const uint32_t n = static_cast<uint32_t>(length);
    // For example, a length of 300 gives the prefix bytes 00 00 01 2C.
    const uint8_t prefix[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                               static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    // If not even the first byte of the prefix can go out, send returns false with nothing of the
    // frame sent and the connection left open. The payload always counts as started.
    return sendAll(prefix, sizeof prefix, true) && sendAll(data, length, false);
}

// Sends every byte, waiting while the socket's send buffer is full. Once part of a frame
// has gone out the stream can no longer be framed correctly after a failure, so such a
// failure drops the connection.
bool TCPClient::sendAll(const uint8_t* data, size_t length, bool failOnFirstWouldBlock)
{
    using Clock = std::chrono::steady_clock;
    size_t sentSoFar = 0;
    bool frameStarted = !failOnFirstWouldBlock;
    Clock::time_point lastProgress = Clock::now();

    while (sentSoFar < length) {
        std::ptrdiff_t sent = SocketPlatform::sendBytes(handle_, data + sentSoFar, length - sentSoFar);
        if (sent > 0) {
            sentSoFar += static_cast<size_t>(sent);
            frameStarted = true;
            lastProgress = Clock::now();
            continue;
        }
        // A send that moved zero bytes is treated like a full buffer.
        int error = sent < 0 ? SocketPlatform::lastError() : EAGAIN;
        if (SocketPlatform::isWouldBlock(error) && frameStarted) {
            auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastProgress);
            if (waited < sendStallLimit_) {
                // Waits for the rest of the limit, measured from the last progress. For example,
                // with a limit of 10000 ms and 3000 ms already waited, it waits up to 7000 ms,
                // then retries.
                SocketPlatform::waitWritable(handle_, static_cast<int>((sendStallLimit_ - waited).count()));
                continue;
            }
        }
        if (SocketPlatform::isConnectionLost(error)) {
            std::cerr << "Connection lost\n";
            close();
        } else {
            std::cerr << "Failed to send message: " << error << '\n';
            // A failure before any byte of the frame went out keeps the connection, since the
            // stream is still correctly framed.
            if (frameStarted)
                close();
        }
        return false;
    }
    return true;
}

void TCPClient::receive(std::function<void(const uint8_t*, size_t)> onMessage, bool onlyOne)
{
    if (state_ != connected || !onMessage)
        return;
    // Once the stream has ended, nothing more is read; only messages already buffered are
    // delivered.
    if (!streamEnded_)
        readAvailable();
    if (!frames_.deliver(onMessage, onlyOne)) {
        std::cerr << "Error receiving data: message length " << frames_.frontLength() << " exceeds "
                  << LobbyFrameBuffer::maxMessageLength << '\n';
        close();
        return;
    }
    // Messages that arrived before the end are handed out first, so a server's last
    // words are not lost.
    if (state_ == connected && streamEnded_ && !frames_.hasCompleteMessage())
        close();
}

void TCPClient::readAvailable()
{
    // Reading stops once a largest frame is buffered, which bounds memory until delivery drains
    // it.
    while (!frames_.holdsLargestFrame()) {
        std::span<uint8_t> space = frames_.freeSpace();
        std::ptrdiff_t received = SocketPlatform::receiveBytes(handle_, space.data(), space.size());
        if (received > 0) {
            frames_.commit(static_cast<size_t>(received));
            continue;
        }
        // Zero bytes means the server ended the stream in order.
        if (received == 0) {
            std::cerr << "Connection closed by server\n";
            streamEnded_ = true;
            return;
        }
        int error = SocketPlatform::lastError();
        if (SocketPlatform::isWouldBlock(error))
            return;
        if (SocketPlatform::isConnectionLost(error)) {
            std::cerr << "Connection lost\n";
            streamEnded_ = true;
            return;
        }
        // Other errors do not end the stream; the next receive reads again.
        std::cerr << "Error receiving data: " << error << '\n';
        return;
    }
}

LobbyFrameBuffer::LobbyFrameBuffer() : buffer_(initialBufferSize, 0)
{
}

std::span<uint8_t> LobbyFrameBuffer::freeSpace()
{
    // For example, with 63000 bytes buffered 67096 are needed, so a 65536-byte buffer doubles to
    // 131072.
    size_t needed = static_cast<size_t>(buffered_) + minimumFreeSpace;
    if (buffer_.size() < needed) {
        size_t size = buffer_.size();
        while (size < needed)
            size *= 2;
        buffer_.resize(size, 0);
    }
    return {buffer_.data() + buffered_, buffer_.size() - static_cast<size_t>(buffered_)};
}

void LobbyFrameBuffer::commit(size_t count)
{
    buffered_ += count;
}

uint32_t LobbyFrameBuffer::frontLength() const
{
    const uint8_t* p = buffer_.data();
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool LobbyFrameBuffer::hasCompleteMessage() const
{
    // Complete when the bytes after the 4-byte prefix reach the announced length.
    return buffered_ >= 4 && buffered_ - 4 >= frontLength();
}

bool LobbyFrameBuffer::deliver(const std::function<void(const uint8_t*, size_t)>& onMessage, bool onlyOne)
{
    size_t position = 0;
    // The handler may fail or clear the buffer; what it has been given is consumed
    // either way, so it is never delivered twice.
    struct Compactor {
        LobbyFrameBuffer& frames_;
        size_t& position_;
        ~Compactor()
        {
            // Nothing to move when the handler cleared the buffer or no message was consumed.
            if (frames_.buffered_ == 0 || position_ == 0)
                return;
            size_t rest = static_cast<size_t>(frames_.buffered_) - position_;
            // Moves the unconsumed tail, possibly a partial message, to the front.
            std::memmove(frames_.buffer_.data(), frames_.buffer_.data() + position_, rest);
            frames_.buffered_ = rest;
        }
    } compactor{*this, position};

    while (buffered_ - position >= 4) {
        const uint8_t* p = buffer_.data() + position;
        uint64_t n = (uint64_t{p[0]} << 24) | (uint64_t{p[1]} << 16) | (uint64_t{p[2]} << 8) | uint64_t{p[3]};
        // The length is checked against the limit before any wait for its bytes, so an oversize
        // announcement fails at once.
        if (n > maxMessageLength)
            return false;
        if (buffered_ - position - 4 < n)
            break;
        // Position advances before the handler runs, so a handler that throws still consumes its
        // message.
        position += 4 + static_cast<size_t>(n);
        onMessage(p + 4, static_cast<size_t>(n));
        // An empty buffer here means the handler cleared it, for instance by closing the client.
        if (onlyOne || buffered_ == 0)
            break;
    }
    return true;
}

void TCPClient::disconnect()
{
    // Shutdown is sent only on an established connection, then close releases everything.
    if (state_ == connected)
        SocketPlatform::shutdownBoth(handle_);
    close();
}

bool TCPClient::isConnected()
{
    return state_ == connected;
}

int TCPClient::connectionState()
{
    return state_;
}

std::string TCPClient::errorDetail()
{
    // This channel keeps no error text; failures go to the standard error stream.
    return {};
}

bool TCPClient::hasDatagramChannel()
{
    // TCP carries no datagram channel, so there is none to hand over.
    return false;
}

std::unique_ptr<IDatagramChannel> TCPClient::takeDatagramChannel()
{
    return nullptr;
}
