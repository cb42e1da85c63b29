/*
 * Tests NativeTransportLayer, which is built from a host and a base port. Its reliable channel
 * connects to the base port and frames each message with a four-byte big-endian length. Its
 * datagram channel goes to the base port plus an offset, wrapped to 16 bits. It opens after a
 * handshake that carries a 64-bit token and is answered with a confirm datagram. When the lobby
 * channel already holds a datagram channel, that channel is handed over instead. Confirm and
 * connect limits come from the timing settings passed to the transport.
 */
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "FakeClock.h"
#include "FakeTcpServer.h"
#include "FakeUdpPeer.h"
#include "GameDatagrams.h"
#include "NativeTransportLayer.h"
#include "UnansweredListener.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// A lobby channel that already holds a datagram channel for the game.
class LobbyWithDatagramChannel : public IReliableChannel {
public:
    // A lobby stub that always reports connected; only the datagram channel it holds matters here.
    explicit LobbyWithDatagramChannel(std::unique_ptr<IDatagramChannel> channel) : channel_(std::move(channel)) {}
    bool pollConnect() override { return true; }
    bool send(const uint8_t*, size_t) override { return true; }
    void receive(std::function<void(const uint8_t*, size_t)>, bool) override {}
    void disconnect() override {}
    bool isConnected() override { return true; }
    int connectionState() override { return connected; }
    std::string errorDetail() override { return {}; }
    bool hasDatagramChannel() override { return channel_ != nullptr; }
    // Moves the channel out, so a second call returns null.
    std::unique_ptr<IDatagramChannel> takeDatagramChannel() override { return std::move(channel_); }

private:
    std::unique_ptr<IDatagramChannel> channel_;
};

// Its sends always fail and it reports no diagnostics; only its identity is checked.
class NullDatagramChannel : public IDatagramChannel {
public:
    bool send(const uint8_t*, size_t) override { return false; }
    void receive(std::function<void(const uint8_t*, size_t)>) override {}
    bool isOpen() override { return true; }
    std::optional<TransportDiagnostics> diagnostics() override { return std::nullopt; }
};

TEST(NativeTransportLayer, ReliableChannelConnectsToTheBasePort)
{
    FakeTcpServer server;
    NativeTransportLayer transport("127.0.0.1", server.port());
    std::shared_ptr<IReliableChannel> channel = transport.createReliableChannel();
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(pollUntil([&] { return channel->pollConnect(); }));
    const Bytes message{5, 6};
    ASSERT_TRUE(channel->send(message.data(), message.size()));
    // The message goes out behind a four-byte big-endian length of 2.
    EXPECT_EQ(server.receive(6), (Bytes{0, 0, 0, 2, 5, 6}));
}

TEST(NativeTransportLayer, GameServerPortWrapsAroundAndTheHandshakeCarriesTheToken)
{
    FakeUdpPeer gameServer;
    // Base port + offset overflows 16 bits and must wrap to the game server's port.
    const uint16_t offset = 65000;
    // Picks a base port whose sum with the offset, taken modulo 65536, is the game server's port.
    // For example, with port 40000: base = 40536, and 40536 + 65000 - 65536 = 40000.
    const auto basePort = static_cast<uint16_t>((gameServer.port() + 65536u - offset) % 65536u);
    // Ensures the sum really exceeds 16 bits, so the wrap is exercised.
    ASSERT_GT(uint32_t{basePort} + offset, 65535u);

    Bytes hello;
    // createDatagramChannel waits for the confirm, so the server's reply has to come from another
    // thread.
    std::thread answer([&] {
        if (auto d = gameServer.receive()) {
            hello = d->bytes;
            gameServer.sendTo(d->sender, confirmDatagram());
        }
    });
    NativeTransportLayer transport("127.0.0.1", basePort);
    LobbyWithDatagramChannel lobby(nullptr);
    std::unique_ptr<IDatagramChannel> channel = transport.createDatagramChannel(lobby, offset, 0xFEDCBA9876543210ull);
    answer.join();

    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->isOpen());
    // The handshake is byte 1 followed by the token in little-endian byte order.
    EXPECT_EQ(hello, (Bytes{1, 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}));
}

TEST(NativeTransportLayer, LobbyChannelsOwnDatagramChannelIsHandedOver)
{
    auto own = std::make_unique<NullDatagramChannel>();
    IDatagramChannel* expected = own.get();
    LobbyWithDatagramChannel lobby(std::move(own));
    // Host and port are never used, because the lobby's channel is returned directly.
    NativeTransportLayer transport("", 1);
    EXPECT_EQ(transport.createDatagramChannel(lobby, 0, 0).get(), expected);
}

TEST(NativeTransportLayer, DatagramChannelThatCannotOpenIsAnError)
{
    NativeTransportLayer transport("", 6567);
    LobbyWithDatagramChannel lobby(nullptr);
    testing::internal::CaptureStderr();
    // With an empty host the channel cannot open, and its stderr output is captured and thrown
    // away.
    EXPECT_EQ(errorOf([&] { transport.createDatagramChannel(lobby, 1, 0); }), "Failed to connect to server");
    testing::internal::GetCapturedStderr();
}

TEST(NativeTransportLayer, HandshakeLimitComesFromTheTransport)
{
    FakeUdpPeer silentServer;
    ConfirmTiming timing;
    timing.limit = 100ms;
    // The server never replies, so the 100ms confirm limit ends in an exception.
    NativeTransportLayer transport("127.0.0.1", silentServer.port(), timing);
    LobbyWithDatagramChannel lobby(nullptr);
    EXPECT_THROW(transport.createDatagramChannel(lobby, 0, 0), std::runtime_error);
}

TEST(NativeTransportLayer, ConnectLimitComesFromTheTransport)
{
    UnansweredListener unanswered;
    FakeClock clock;
    TCPTiming timing;
    timing.clock = &clock;
    timing.connectLimit = 1s;
    NativeTransportLayer transport("127.0.0.1", unanswered.port(), {}, timing);
    std::shared_ptr<IReliableChannel> channel = transport.createReliableChannel();
    // Before the limit, polling fails but the state stays connecting.
    EXPECT_FALSE(channel->pollConnect());
    EXPECT_EQ(channel->connectionState(), IReliableChannel::connecting);
    // Advancing the fake clock to the limit makes the next poll give up and leave the channel
    // disconnected.
    clock.advance(1s);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(channel->pollConnect());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(channel->connectionState(), IReliableChannel::disconnected);
}

}  // namespace
