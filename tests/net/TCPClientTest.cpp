#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "FakeClock.h"
#include "FakeTcpServer.h"
#include "TCPClient.h"
#include "UnansweredListener.h"
#include "WireWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

class TCPClientTest : public testing::Test {
protected:
    void SetUp() override { connect(); }

    // Builds a new client, replacing any earlier one, then waits for the fake server to take the
    // connection and for pollConnect to report success. A failing ASSERT here returns only from
    // this helper, so the calling test carries on.
    void connect(TCPTiming timing = {})
    {
        client_ = std::make_unique<TCPClient>("127.0.0.1", server_.port(), timing);
        ASSERT_TRUE(server_.accept());
        ASSERT_TRUE(pollUntil([&] { return client_->pollConnect(); }));
        ASSERT_EQ(client_->connectionState(), IReliableChannel::connected);
    }

    // One receive call; returns the messages it delivered.
    std::vector<Bytes> receiveOnce(bool onlyOne = false)
    {
        // onlyOne asks receive to hand over at most one complete message. Each message is copied
        // out because the callback only gets a pointer and a length.
        std::vector<Bytes> messages;
        client_->receive([&](const uint8_t* data, size_t length) { messages.emplace_back(data, data + length); },
                         onlyOne);
        return messages;
    }

    // Keeps calling receive until at least count messages have arrived or pollUntil gives up. The
    // result can then hold fewer, so callers check its size.
    std::vector<Bytes> receiveUntil(size_t count)
    {
        std::vector<Bytes> messages;
        pollUntil([&] {
            for (Bytes& m : receiveOnce())
                messages.push_back(std::move(m));
            return messages.size() >= count;
        });
        return messages;
    }

    FakeTcpServer server_;
    std::unique_ptr<TCPClient> client_;
};

TEST_F(TCPClientTest, SendsOneFramedMessageWithBigEndianLength)
{
    const Bytes message{0x10, 0x20, 0x30};
    ASSERT_TRUE(client_->send(message.data(), message.size()));
    // A three-byte message becomes seven bytes on the wire: the length 3 as 00 00 00 03, then the
    // payload.
    EXPECT_EQ(server_.receive(7), (Bytes{0, 0, 0, 3, 0x10, 0x20, 0x30}));
}

TEST_F(TCPClientTest, RefusesEmptySends)
{
    const uint8_t byte = 1;
    // A zero length and a null pointer are both refused without sending a byte or dropping the
    // connection.
    EXPECT_FALSE(client_->send(&byte, 0));
    EXPECT_FALSE(client_->send(nullptr, 1));
    EXPECT_TRUE(server_.receive(1, 50ms).empty());
    EXPECT_TRUE(client_->isConnected());
}

TEST_F(TCPClientTest, DeliversSeveralMessagesOfOneReadAllAtOnceOrOneByOne)
{
    const Bytes first{1, 2, 3}, second{4, 5, 6, 7, 8};
    Bytes stream = framed(first);
    const Bytes tail = framed(second);
    stream.insert(stream.end(), tail.begin(), tail.end());

    ASSERT_TRUE(server_.send(stream));
    ASSERT_TRUE(pollUntil([&] { return server_.delivered(); }));
    // With onlyOne false, one call delivers both messages that the single send buffered.
    EXPECT_EQ(receiveOnce(), (std::vector<Bytes>{first, second}));

    ASSERT_TRUE(server_.send(stream));
    ASSERT_TRUE(pollUntil([&] { return server_.delivered(); }));
    // With onlyOne true, each call delivers one message, and a third call finds nothing left.
    EXPECT_EQ(receiveOnce(true), std::vector<Bytes>{first});
    EXPECT_EQ(receiveOnce(true), std::vector<Bytes>{second});
    EXPECT_TRUE(receiveOnce(true).empty());
}

TEST_F(TCPClientTest, ReassemblesMessagesSplitAtEveryByteOffset)
{
    // The empty middle message must come through as an empty entry, not be skipped.
    const std::vector<Bytes> messages{{7, 8, 9}, {}, {1, 2, 3, 4, 5}};
    Bytes stream;
    for (const Bytes& m : messages) {
        Bytes f = framed(m);
        stream.insert(stream.end(), f.begin(), f.end());
    }

    // Framed, the three messages make 7 + 4 + 9 = 20 bytes, so splits 1 to 19 cut inside every
    // length prefix and every payload. All passes share one connection, so bytes left over from
    // one pass would spoil the next.
    for (size_t split = 1; split < stream.size(); ++split) {
        SCOPED_TRACE("split at " + std::to_string(split));
        ASSERT_TRUE(server_.send(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(split))));
        ASSERT_TRUE(pollUntil([&] { return server_.delivered(); }));
        // The first part alone may already complete some messages; the rest arrive after the
        // second send.
        std::vector<Bytes> got = receiveOnce();
        ASSERT_TRUE(server_.send(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(split), stream.end())));
        pollUntil([&] {
            for (Bytes& m : receiveOnce())
                got.push_back(std::move(m));
            return got.size() >= messages.size();
        });
        EXPECT_EQ(got, messages);
    }
}

TEST_F(TCPClientTest, GrowsItsBufferForAMessageLargerThanItsInitialSize)
{
    // The pattern depends on the position, so a misplaced or repeated chunk would not compare
    // equal.
    Bytes large(300000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 31 + i / 256);
    ASSERT_TRUE(server_.send(framed(large)));
    // A small message right behind the large one checks that framing stays aligned after the
    // buffer grows.
    ASSERT_TRUE(server_.send(framed({42})));

    std::vector<Bytes> got = receiveUntil(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], large);
    EXPECT_EQ(got[1], Bytes{42});
}

TEST_F(TCPClientTest, PeerClosingStillDeliversTheCompleteMessagesBeforeDisconnecting)
{
    const Bytes first{9, 9}, second{15, 1, 0};
    // Each mode needs a fresh connection because the previous pass ends disconnected.
    for (bool onlyOne : {false, true}) {
        SCOPED_TRACE(onlyOne ? "one per call" : "all at once");
        server_.closeConnection();
        connect();
        Bytes stream = framed(first);
        for (const Bytes& part : {framed(second), Bytes{0, 0, 0, 5, 1}})  // the last one never completes
            stream.insert(stream.end(), part.begin(), part.end());
        ASSERT_TRUE(server_.send(stream));
        server_.endStream();
        ASSERT_TRUE(pollUntil([&] { return server_.delivered(); }));

        testing::internal::CaptureStderr();
        std::vector<Bytes> got = receiveOnce(onlyOne);
        // In one-per-call mode the close is not acted on while a complete message still waits. The
        // first call leaves the client connected, and the second returns the second message and
        // then disconnects.
        if (onlyOne) {
            EXPECT_EQ(got, std::vector<Bytes>{first});
            EXPECT_TRUE(client_->isConnected());
            got.push_back(receiveOnce(onlyOne).at(0));
        }
        const std::string log = testing::internal::GetCapturedStderr();

        EXPECT_EQ(got, (std::vector<Bytes>{first, second}));
        // The incomplete tail produces a single log line, in either mode.
        EXPECT_EQ(log, "Connection closed by server\n");
        EXPECT_EQ(client_->connectionState(), IReliableChannel::disconnected);
        EXPECT_FALSE(client_->isConnected());
        // Once disconnected, the client does not reconnect or send, and receive delivers nothing.
        EXPECT_FALSE(client_->pollConnect());
        const uint8_t byte = 1;
        EXPECT_FALSE(client_->send(&byte, 1));
        EXPECT_TRUE(receiveOnce().empty());
    }
}

TEST_F(TCPClientTest, AnnouncedLengthBeyondTheLimitDropsTheConnection)
{
    // 64 MiB plus 64 KiB is 67174400. A length equal to the limit is allowed; one above it is not.
    constexpr uint32_t limit = 64 * 1024 * 1024 + 64 * 1024;
    ASSERT_EQ(LobbyFrameBuffer::maxMessageLength, limit);
    const struct {
        uint32_t length;
        bool staysConnected;
    } cases[] = {{limit, true}, {limit + 1, false}, {0xFFFFFFFF, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        server_.closeConnection();
        connect();
        // A complete message first: it is delivered before the bad length is reached.
        Bytes stream = framed({7});
        // Only the prefix and three payload bytes follow. An allowed length therefore just waits
        // for more data and logs nothing.
        const Bytes prefix = WireWriter().u32BigEndian(c.length).raw({1, 2, 3}).bytes();
        stream.insert(stream.end(), prefix.begin(), prefix.end());
        ASSERT_TRUE(server_.send(stream));
        ASSERT_TRUE(pollUntil([&] { return server_.delivered(); }));

        testing::internal::CaptureStderr();
        const std::vector<Bytes> got = receiveOnce();
        const std::string log = testing::internal::GetCapturedStderr();

        EXPECT_EQ(got, std::vector<Bytes>{Bytes{7}});
        // An over-limit length drops the connection as soon as its prefix is read, without waiting
        // for the body.
        EXPECT_EQ(client_->isConnected(), c.staysConnected);
        EXPECT_EQ(log,
                  c.staysConnected ? ""
                                   : "Error receiving data: message length " + std::to_string(c.length) + " exceeds " +
                          std::to_string(limit) + "\n");
    }
}

TEST_F(TCPClientTest, DisconnectEndsTheConnectionForTheServer)
{
    client_->disconnect();
    EXPECT_EQ(client_->connectionState(), IReliableChannel::disconnected);
    // An empty read on the server side is how the test observes the close.
    EXPECT_TRUE(server_.receive(1).empty());
}

TEST_F(TCPClientTest, HandlerThatDisconnectsStopsDelivery)
{
    Bytes stream = framed({1});
    const Bytes tail = framed({2});
    stream.insert(stream.end(), tail.begin(), tail.end());
    ASSERT_TRUE(server_.send(stream));
    ASSERT_TRUE(pollUntil([&] { return server_.delivered(); }));

    int calls = 0;
    // The handler disconnects while handling the first of two buffered messages. receive must stop
    // there instead of delivering the second message on a closed client.
    client_->receive(
        [&](const uint8_t*, size_t) {
            ++calls;
            client_->disconnect();
        },
        false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client_->connectionState(), IReliableChannel::disconnected);
}

TEST_F(TCPClientTest, MessageWhoseHandlerFailsIsNotDeliveredAgain)
{
    Bytes stream = framed({1});
    const Bytes tail = framed({2});
    stream.insert(stream.end(), tail.begin(), tail.end());
    ASSERT_TRUE(server_.send(stream));
    ASSERT_TRUE(pollUntil([&] { return server_.delivered(); }));

    // The exception reaches the caller through receive. The message it was thrown for is already
    // consumed, so the next call starts with the second message.
    EXPECT_THROW(client_->receive([](const uint8_t*, size_t) { throw std::runtime_error("bad message"); }, false),
                 std::runtime_error);
    EXPECT_EQ(receiveOnce(), std::vector<Bytes>{Bytes{2}});
}

TEST_F(TCPClientTest, SendThatStallsGivesUpAndDropsTheConnection)
{
    TCPTiming timing;
    // A short stall limit makes the send give up quickly instead of waiting for the default.
    timing.sendStallLimit = 100ms;
    connect(timing);
    // The server never reads, so the socket buffers fill up part-way through the message.
    const Bytes huge(64 * 1024 * 1024, 0xAB);
    testing::internal::CaptureStderr();
    const bool sent = client_->send(huge.data(), huge.size());
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(sent);
    // The log carries the numeric errno, here EAGAIN.
    EXPECT_EQ(log, "Failed to send message: " + std::to_string(EAGAIN) + "\n");
    EXPECT_EQ(client_->connectionState(), IReliableChannel::disconnected);
}

TEST(TCPClientConnect, ClosedPortFailsWithTheErrorCode)
{
    testing::internal::CaptureStderr();
    // Nothing listens on the port, so the connect is refused; the loop polls until the state
    // leaves connecting.
    TCPClient client("127.0.0.1", unusedLocalPort(SOCK_STREAM));
    pollUntil([&] {
        client.pollConnect();
        return client.connectionState() != IReliableChannel::connecting;
    });
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(client.connectionState(), IReliableChannel::disconnected);
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(log, "Connection failed: " + std::to_string(ECONNREFUSED) + "\n");
    // A refused connect leaves no error detail and no datagram channel to take.
    EXPECT_EQ(client.errorDetail(), "");
    EXPECT_FALSE(client.hasDatagramChannel());
    EXPECT_EQ(client.takeDatagramChannel(), nullptr);
}

TEST(TCPClientConnect, AConnectStillUnderWayAfterTheLimitFails)
{
    UnansweredListener server;
    FakeClock clock;
    TCPTiming timing;
    timing.clock = &clock;
    TCPClient client("127.0.0.1", server.port(), timing);
    // Real time passes, but the fake clock stands still, so the connect stays pending and no limit
    // is reached.
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(client.pollConnect());
    }
    // One millisecond short of connectLimit the client is still connecting. Reaching the limit
    // exactly fails, so the limit is inclusive.
    clock.advance(timing.connectLimit - 1ms);
    EXPECT_FALSE(client.pollConnect());
    ASSERT_EQ(client.connectionState(), IReliableChannel::connecting);

    testing::internal::CaptureStderr();
    clock.advance(1ms);
    EXPECT_FALSE(client.pollConnect());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Connection failed: timed out\n");
    EXPECT_EQ(client.connectionState(), IReliableChannel::disconnected);
    EXPECT_EQ(timing.connectLimit, 15s);
}

TEST(TCPClientConnect, UnresolvableHostIsAnError)
{
    // An empty host cannot be resolved. Unlike UDPClient, the constructor throws, and the message
    // ends with the host as given.
    EXPECT_EQ(errorOf([] { TCPClient client("", 6567); }), "Invalid server address: ");
}

}  // namespace
