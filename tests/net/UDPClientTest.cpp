/*
 * Tests UDPClient's datagram exchange and the confirm handshake run by confirmDatagramChannel.
 * Real loopback sockets, with FakeUdpPeer acting as both server and stranger, check that only the
 * server's non-empty datagrams are delivered. They also check that a port with nothing behind it
 * closes the channel. ScriptedChannel replaces the socket with timed arrivals on a FakeClock, so
 * the handshake's resend interval, its time limit and its test for a confirm can be checked to the
 * millisecond without waiting. A failed handshake throws runtime_error carrying the
 * handshakeFailure message.
 */
#include <sys/socket.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "FakeClock.h"
#include "FakeTcpServer.h"
#include "FakeUdpPeer.h"
#include "GameDatagrams.h"
#include "UDPClient.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

// The exact hello that confirmDatagramChannel must send for this token.
const Bytes expectedHello{0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
constexpr uint64_t token = 0x0102030405060708ull;
const std::string handshakeFailure = "Disconnected from, or failed to connect to UDP server";

std::vector<Bytes> receiveAll(UDPClient& client)
{
    std::vector<Bytes> got;
    client.receive([&](const uint8_t* data, size_t length) { got.emplace_back(data, data + length); });
    return got;
}

TEST(UDPClient, ExchangesDatagramsWithTheServerOnly)
{
    FakeUdpPeer server, stranger;
    UDPClient client("127.0.0.1", server.port());
    ASSERT_TRUE(client.isOpen());
    EXPECT_FALSE(client.diagnostics().has_value());

    const Bytes order{kindByte(DatagramKind::orders), 1, 2};
    const Bytes fromServer{kindByte(DatagramKind::orders), 7};
    ASSERT_TRUE(client.send(order.data(), order.size()));
    auto arrived = server.receive();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->bytes, order);

    // Sent to the client's address as the server saw it, so only the sender differs from the
    // server's own datagrams.
    stranger.sendTo(arrived->sender, {kindByte(DatagramKind::orders), 0xEE});
    server.sendTo(arrived->sender, fromServer);
    server.sendTo(arrived->sender, {});
    server.sendTo(arrived->sender, confirmDatagram());
    // Sent last, it arrives last: once it is in, whatever was to come before it is in too.
    const Bytes last{kindByte(DatagramKind::orders), 8};
    server.sendTo(arrived->sender, last);
    std::vector<Bytes> got;
    pollUntil([&] {
        for (Bytes& d : receiveAll(client))
            got.push_back(std::move(d));
        return !got.empty() && got.back() == last;
    });
    // The stranger's datagram and the empty one are dropped, while a confirm is passed on like any
    // other kind.
    EXPECT_EQ(got, (std::vector<Bytes>{fromServer, confirmDatagram(), last}));
}

TEST(UDPClient, RefusesEmptySends)
{
    FakeUdpPeer server;
    UDPClient client("127.0.0.1", server.port());
    const uint8_t byte = 1;
    EXPECT_FALSE(client.send(&byte, 0));
    EXPECT_FALSE(client.send(nullptr, 1));
    // Nothing reaches the server within 50 ms.
    EXPECT_FALSE(server.receive(50ms));
}

TEST(UDPClient, ClosesWhenNothingListensOnTheServerPort)
{
    UDPClient client("127.0.0.1", unusedLocalPort(SOCK_DGRAM));
    const uint8_t byte = 1;
    // The send itself succeeds. The reset only shows up on a later receive, which is why the loop
    // keeps calling receive.
    ASSERT_TRUE(client.send(&byte, 1));
    testing::internal::CaptureStderr();
    pollUntil([&] {
        receiveAll(client);
        return !client.isOpen();
    });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(client.isOpen());
    EXPECT_EQ(log, "Error, connection reset by peer error (WSAECONNRESET/ECONNRESET)\n");
    // A closed channel refuses further sends.
    EXPECT_FALSE(client.send(&byte, 1));
}

TEST(UDPClient, UnresolvableHostLeavesTheChannelClosed)
{
    testing::internal::CaptureStderr();
    // Unlike TCPClient, an unresolvable host is logged rather than thrown, and the client is left
    // closed.
    UDPClient client("", 6567);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid server address: \n");
    EXPECT_FALSE(client.isOpen());
}

TEST(UDPClientConfirmHandshake, SucceedsAgainstAServerThatConfirms)
{
    FakeUdpPeer server;
    UDPClient client("127.0.0.1", server.port());
    Bytes hello;
    // The peer answers on its own thread because confirmDatagramChannel blocks until it is
    // confirmed or fails.
    std::thread answer([&] {
        if (auto d = server.receive()) {
            hello = d->bytes;
            server.sendTo(d->sender, confirmDatagram());
        }
    });
    EXPECT_NO_THROW(confirmDatagramChannel(client, token));
    answer.join();
    EXPECT_EQ(hello, expectedHello);
    EXPECT_TRUE(client.isOpen());
}

TEST(UDPClientConfirmHandshake, IgnoresAConfirmFromAnyoneButTheServer)
{
    FakeUdpPeer server, stranger;
    UDPClient client("127.0.0.1", server.port());
    // Twenty forged confirms arrive about 5 ms apart from another port, all within the 300 ms
    // limit. The handshake must still time out.
    std::thread forge([&] {
        if (auto d = server.receive())
            for (int i = 0; i < 20; ++i) {
                stranger.sendTo(d->sender, confirmDatagram());
                std::this_thread::sleep_for(5ms);
            }
    });
    ConfirmTiming timing;
    timing.limit = 300ms;
    EXPECT_EQ(errorOf([&] { confirmDatagramChannel(client, token, timing); }), handshakeFailure)
        << "confirmed by a stranger";
    forge.join();
}

TEST(UDPClientConfirmHandshake, FailsAtOnceWhenNothingListens)
{
    UDPClient client("127.0.0.1", unusedLocalPort(SOCK_DGRAM));
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(confirmDatagramChannel(client, token), std::runtime_error);
    // This only ends the capture; the reset log is not checked here.
    testing::internal::GetCapturedStderr();
    // The reset ends the handshake long before the default limit would.
    EXPECT_LT(std::chrono::steady_clock::now() - start, ConfirmTiming{}.limit) << "failed only at the limit";
}

// A channel on a fake clock: the handshake's sleeps advance the clock, and datagrams
// are handed out once the clock reaches their time.
class ScriptedChannel : public IDatagramChannel {
public:
    struct Arrival {
        std::chrono::milliseconds at;
        Bytes bytes;
    };

    bool send(const uint8_t* data, size_t length) override
    {
        // Each send is stamped with the fake time at which it happened.
        sent_.emplace_back(elapsed(), Bytes(data, data + length));
        return true;
    }
    void receive(std::function<void(const uint8_t*, size_t)> onDatagram) override
    {
        // Hands out every arrival whose time has come, in list order, and next_ ensures each one
        // is delivered only once. arrivals_ must therefore be sorted by time, or a later entry
        // waits behind an earlier one.
        while (next_ < arrivals_.size() && arrivals_[next_].at <= elapsed()) {
            const Bytes& b = arrivals_[next_++].bytes;
            onDatagram(b.data(), b.size());
        }
        // Closing is checked after delivery, so a datagram due at the same moment still arrives.
        if (closeAt_ && elapsed() >= *closeAt_)
            open_ = false;
    }
    bool isOpen() override { return open_; }
    std::optional<TransportDiagnostics> diagnostics() override { return std::nullopt; }

    ConfirmTiming timing()
    {
        ConfirmTiming t;
        t.clock = &clock_;
        return t;
    }
    std::chrono::milliseconds elapsed()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now() - start_);
    }

    std::vector<Arrival> arrivals_;
    std::optional<std::chrono::milliseconds> closeAt_;
    std::vector<std::pair<std::chrono::milliseconds, Bytes>> sent_;

private:
    FakeClock clock_;
    // Initialised from clock_, which is declared above it and so is constructed first.
    const TimePoint start_ = clock_.now();
    size_t next_ = 0;
    bool open_ = true;
};

TEST(UDPClientConfirmHandshake, SendsTheHelloEvery200MillisecondsUntilConfirmed)
{
    ScriptedChannel channel;
    // The confirm is due at 450 ms, so the hellos at 0, 200 and 400 ms are sent and the one due at
    // 600 ms is not.
    channel.arrivals_ = {{450ms, confirmDatagram()}};
    confirmDatagramChannel(channel, token, channel.timing());

    ASSERT_EQ(channel.sent_.size(), 3u);
    EXPECT_EQ(channel.sent_[0].first, 0ms);
    EXPECT_EQ(channel.sent_[1].first, 200ms);
    EXPECT_EQ(channel.sent_[2].first, 400ms);
    for (const auto& [at, bytes] : channel.sent_)
        EXPECT_EQ(bytes, expectedHello);
}

TEST(UDPClientConfirmHandshake, OnlyADatagramOfTheConfirmKindConfirms)
{
    struct Case {
        Bytes datagram;
        bool confirms;
    };
    const uint8_t confirm = kindByte(DatagramKind::confirm);
    // Only the first byte decides. Trailing bytes after a confirm kind byte are allowed, while an
    // empty datagram, other kinds and a confirm byte in second place are not.
    const std::vector<Case> cases{{{confirm}, true},
                                  {{confirm, 0xFF, 0xFF}, true},
                                  {{}, false},
                                  {{kindByte(DatagramKind::orders), confirm}, false},
                                  {{kindByte(DatagramKind::hello)}, false},
                                  {{0}, false}};
    for (const Case& c : cases) {
        ScriptedChannel channel;
        channel.arrivals_ = {{0ms, c.datagram}};
        ConfirmTiming timing = channel.timing();
        // A 1000 ms limit keeps the failing cases short on the fake clock.
        timing.limit = 1000ms;
        if (c.confirms) {
            EXPECT_NO_THROW(confirmDatagramChannel(channel, token, timing));
            // The first poll confirms, so no fake time passes.
            EXPECT_EQ(channel.elapsed(), 0ms);
        } else {
            EXPECT_THROW(confirmDatagramChannel(channel, token, timing), std::runtime_error);
        }
    }
}

TEST(UDPClientConfirmHandshake, GivesUpAfterTheLimitOrWhenTheChannelCloses)
{
    ScriptedChannel silent;
    EXPECT_EQ(errorOf([&] { confirmDatagramChannel(silent, token, silent.timing()); }), handshakeFailure);
    // The default limit of 10000 ms is reached exactly before giving up.
    EXPECT_EQ(silent.elapsed(), 10000ms);
    EXPECT_EQ(silent.sent_.size(), 51u);  // at 0, 200, ..., 10000

    ScriptedChannel closing;
    closing.closeAt_ = 30ms;
    EXPECT_EQ(errorOf([&] { confirmDatagramChannel(closing, token, closing.timing()); }), handshakeFailure);
    // The handshake stops when the channel closes at 30 ms, well before its next hello at 200 ms.
    EXPECT_EQ(closing.elapsed(), 30ms);
}

}  // namespace
