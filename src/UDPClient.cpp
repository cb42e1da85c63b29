/*
 * Implements the game-server datagram channel on SocketPlatform calls, plus a hello/confirm
 * handshake that runs over any IDatagramChannel. The constructor opens a non-blocking socket
 * connected to the resolved IPv4 address, and each later setup failure is logged and closes it.
 * receive drains queued datagrams into a callback until the socket would block.
 * confirmDatagramChannel alternates sending hellos and polling receive until a confirm arrives or
 * its deadline passes.
 */
#include "UDPClient.h"

#include <array>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace {

// The largest UDP payload over IPv4.
constexpr size_t receiveBufferSize = 65507;

// The first byte of each handshake datagram names its type.
constexpr uint8_t helloType = 1;
constexpr uint8_t confirmType = 2;

class ConfirmHandler {
public:
    explicit ConfirmHandler(IDatagramChannel& channel) : channel_(channel) {}

    void processIncomingPackets()
    {
        // Only the first byte is checked. Any other datagram read during the handshake is consumed
        // and dropped, and once set, confirmed_ stays true.
        channel_.receive([this](const uint8_t* data, size_t length) {
            if (length >= 1 && data[0] == confirmType)
                confirmed_ = true;
        });
    }

    bool confirmed() const { return confirmed_; }

private:
    IDatagramChannel& channel_;
    bool confirmed_ = false;
};

}  // namespace

UDPClient::UDPClient(const std::string& host, uint16_t port)
{
    SocketPlatform::startUp();
    open(host, port);
}

void UDPClient::open(const std::string& host, uint16_t port)
{
    handle_ = SocketPlatform::createDatagramSocket();
    if (handle_ == SocketPlatform::invalidHandle) {
        std::cerr << "Failed to create socket: " << SocketPlatform::lastSocketErrorText() << '\n';
        return;
    }
    open_ = true;

    if (!SocketPlatform::setNonBlocking(handle_)) {
        std::cerr << "Failed to set non-blocking mode: " << SocketPlatform::lastSocketErrorText() << '\n';
        close();
        return;
    }

    std::optional<SocketPlatform::Address> address =
        SocketPlatform::resolveIPv4(host, port, SocketPlatform::SocketKind::Datagram);
    if (!address) {
        std::cerr << "Invalid server address: " << host << '\n';
        close();
        return;
    }
    serverAddress_ = *address;

    // Connecting makes the system drop datagrams from anyone but the server, who could
    // otherwise confirm the handshake or inject orders.
    int error = SocketPlatform::connectTo(handle_, serverAddress_);
    if (error != 0) {
        std::cerr << "Failed to connect socket: " << error << '\n';
        close();
    }
}

bool UDPClient::send(const uint8_t* data, size_t length)
{
    if (!open_ || data == nullptr || length == 0)
        return false;
    std::ptrdiff_t sent = SocketPlatform::sendBytes(handle_, data, length);
    if (sent < 0) {
        std::cerr << "Failed to send packet: " << SocketPlatform::lastSocketErrorText() << '\n';
        return false;
    }
    // A partial send returns false without logging.
    return static_cast<size_t>(sent) == length;
}

void UDPClient::receive(std::function<void(const uint8_t*, size_t)> onDatagram)
{
    if (!open_ || !onDatagram)
        return;
    // Sized to the largest IPv4 UDP payload so no datagram is cut short, and allocated afresh on
    // each call.
    std::vector<uint8_t> buffer(receiveBufferSize);
    while (open_) {
        std::ptrdiff_t received = SocketPlatform::receiveBytes(handle_, buffer.data(), buffer.size());
        if (received > 0) {
            onDatagram(buffer.data(), static_cast<size_t>(received));
            continue;
        }
        // An empty datagram has nothing to deliver, so reading goes on.
        if (received == 0)
            continue;
        int error = SocketPlatform::lastError();
        // Would-block means the queue is empty, which is the normal end of a drain.
        if (SocketPlatform::isWouldBlock(error))
            return;
        if (SocketPlatform::isDatagramPeerGone(error)) {
            std::cerr << "Error, connection reset by peer error (WSAECONNRESET/ECONNRESET)\n";
            close();
            return;
        }
        // Other errors are logged but leave the socket open for the next call.
        std::cerr << "Error receiving data: " << error << '\n';
        return;
    }
}

bool UDPClient::isOpen()
{
    return open_;
}

std::optional<TransportDiagnostics> UDPClient::diagnostics()
{
    return std::nullopt;
}

void confirmDatagramChannel(IDatagramChannel& channel, uint64_t authToken, const ConfirmTiming& timing)
{
    // Hello layout is the type byte, then the token in little-endian order. Token
    // 0x0102030405060708 gives bytes 01, 08, 07, 06, 05, 04, 03, 02, 01.
    std::array<uint8_t, 9> hello{};
    hello[0] = helloType;
    for (int i = 0; i < 8; ++i)
        hello[1 + i] = static_cast<uint8_t>(authToken >> (8 * i));

    ConfirmHandler handler(channel);
    const auto start = timing.now();
    for (;;) {
        channel.send(hello.data(), hello.size());
        const auto sentAt = timing.now();
        for (;;) {
            handler.processIncomingPackets();
            // The confirm is checked before the deadline, so one arriving on the last poll still
            // succeeds.
            if (handler.confirmed())
                return;
            if (!channel.isOpen() || timing.now() - start >= timing.limit)
                throw std::runtime_error("Disconnected from, or failed to connect to UDP server");
            timing.sleep(std::chrono::milliseconds(1));
            // With the default timing, a hello goes out every 200 ms and the handshake throws
            // after 10 s, about 50 hellos.
            if (timing.now() - sentAt >= timing.helloInterval)
                break;
        }
    }
}
