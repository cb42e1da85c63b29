#include "UDPClient.h"

#include <iostream>
#include <stdexcept>
#include <vector>

#include "ByteReader.h"
#include "ByteWriter.h"

namespace {

// The largest UDP payload over IPv4.
constexpr size_t receiveBufferSize = 65507;
// The handshake looks for the confirm this often.
constexpr long long pollMilliseconds = 1;

class ConfirmHandler {
public:
    explicit ConfirmHandler(IDatagramChannel& channel) : channel_(channel) {}

    void processIncomingPackets()
    {
        channel_.receive([this](const uint8_t* data, size_t length) {
            ByteReader in(data, length);
            uint8_t kind = 0;
            if (in.readU8(kind) && kind == static_cast<uint8_t>(DatagramKind::confirm))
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
    return static_cast<size_t>(sent) == length;
}

void UDPClient::receive(std::function<void(const uint8_t*, size_t)> onDatagram)
{
    if (!open_ || !onDatagram)
        return;
    std::vector<uint8_t> buffer(receiveBufferSize);
    while (open_) {
        std::ptrdiff_t received = SocketPlatform::receiveBytes(handle_, buffer.data(), buffer.size());
        if (received > 0) {
            onDatagram(buffer.data(), static_cast<size_t>(received));
            continue;
        }
        if (received == 0)
            continue;
        int error = SocketPlatform::lastError();
        if (SocketPlatform::isWouldBlock(error))
            return;
        if (SocketPlatform::isDatagramPeerGone(error)) {
            std::cerr << "Error, connection reset by peer error (WSAECONNRESET/ECONNRESET)\n";
            close();
            return;
        }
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
    ByteWriter helloWriter;
    helloWriter.writeU8(static_cast<uint8_t>(DatagramKind::hello));
    helloWriter.writeU64(authToken);
    const std::vector<uint8_t> hello = helloWriter.take();

    IClock& clock = *timing.clock;
    ConfirmHandler handler(channel);
    const auto start = clock.now();
    for (;;) {
        channel.send(hello.data(), hello.size());
        const auto sentAt = clock.now();
        for (;;) {
            handler.processIncomingPackets();
            if (handler.confirmed())
                return;
            if (!channel.isOpen() || clock.now() - start >= timing.limit)
                throw std::runtime_error("Disconnected from, or failed to connect to UDP server");
            clock.sleepMilliseconds(pollMilliseconds);
            if (clock.now() - sentAt >= timing.helloInterval)
                break;
        }
    }
}
