/*
 * Tests the network order source on an in-memory channel pair, with a LockstepClient between them.
 * SourceOnLink builds the pair and can plant transport diagnostics on the link. Its exchange
 * clears the output frame and echo before each call, deliver pushes datagrams from the server end,
 * and sentByClient drains what the client has sent. The tests cover stall reports written to err,
 * which orders get submitted, what a finished game sends, and how a closed link surfaces as an
 * error.
 */
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "GameDatagrams.h"
#include "InMemoryDatagramChannel.h"
#include "LockstepClient.h"
#include "NetworkOrderSource.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One player, one delay frame: the first exchange plays the empty delay frame and every
// later one waits for the server.
struct SourceOnLink {
    explicit SourceOnLink(bool withDiagnostics)
    {
        InMemoryChannelPair pair = makeInMemoryChannelPair();
        link = pair.link;
        server = std::move(pair.server);
        if (withDiagnostics) {
            // Each counter gets its own value so the tests can find it in the report; recv_fail is
            // set but never appears in stallLine, so the report leaves it out.
            TransportDiagnostics d;
            d.sent = 11;
            d.recv = 7;
            d.send_fail = 2;
            d.recv_fail = 99;
            d.last_send = 40;
            d.last_recv = 25;
            d.buffered = 3;
            d.dc = "open";
            d.pc = "connected";
            d.ice = "checking";
            // Diagnostics are planted under key 0 on the link, where the client reads them when it
            // reports a stall.
            link->diagnostics[0] = d;
        }
        // out takes the client's own output, while err collects the stall reports that the tests
        // compare.
        source = makeNetworkOrderSource(std::make_shared<LockstepClient>(std::move(pair.client), 1, 1, out), err);
    }

    bool exchange(PlayerOrders orders, bool finished = false)
    {
        // Clearing both outputs makes each assertion see only the result of this exchange.
        frame.clear();
        echo.clear();
        return source->exchange(finished, std::move(orders), frame, echo);
    }

    // Sent from the server end, so the client reads it on its next exchange.
    void deliver(const Bytes& datagram) { server->send(datagram.data(), datagram.size()); }

    std::vector<Bytes> sentByClient()
    {
        std::vector<Bytes> sent;
        // Drains every datagram the client has queued, copying each one into a byte vector.
        server->receive([&](const uint8_t* d, size_t n) { sent.emplace_back(d, d + n); });
        return sent;
    }

    std::ostringstream out;
    std::ostringstream err;
    std::shared_ptr<InMemoryLink> link;
    std::unique_ptr<IDatagramChannel> server;
    std::unique_ptr<IOrderSource> source;
    FrameOrders frame;
    PlayerOrders echo;
};

// The diagnostics part that follows each long-stall heading; the last_send and last_recv values
// carry a B suffix.
const std::string stallLine = " sent=11 recv=7 send_fail=2 last_send=40B last_recv=25B buffered=3 dc=open pc=connected "
                              "ice=checking\n";

TEST(NetworkOrderSource, ReportsLongStallsAt60ThenEvery300AndTheirEnd)
{
    SourceOnLink s(true);
    // The first exchange plays the empty delay frame, so it succeeds without any server traffic.
    ASSERT_TRUE(s.exchange({5}));
    std::string expected;
    // Checking err after every one of the 900 stalled steps shows that headings appear only at 60,
    // 300, 600 and 900, and nothing is written between them.
    for (int stalled = 1; stalled <= 900; ++stalled) {
        ASSERT_FALSE(s.exchange({}));
        if (stalled == 60 || stalled == 300 || stalled == 600 || stalled == 900)
            expected += "=== Client stall (" + std::to_string(stalled) + " frames) ===" + stallLine;
        ASSERT_EQ(s.err.str(), expected) << "after " << stalled << " stalled steps";
    }
    // Once the awaited frame arrives, the next exchange succeeds and plays the orders it carries.
    s.deliver(orderDatagram(0, 1, {{1, 5}}));
    ASSERT_TRUE(s.exchange({}));
    EXPECT_EQ(s.frame, (FrameOrders{{5}}));
    // The closing line gives the total stall length and only the sent and recv counters.
    EXPECT_EQ(s.err.str(), expected + "=== Client stall resolved after 900 frames === sent=11 recv=7\n");
}

TEST(NetworkOrderSource, WritesNothingForShortStallsOrWithoutDiagnostics)
{
    for (bool diagnostics : {true, false}) {
        SourceOnLink s(diagnostics);
        ASSERT_TRUE(s.exchange({}));
        // With diagnostics, 59 stalls stay below the 60-frame threshold. Without diagnostics, 61
        // stalls pass it, yet nothing is written either.
        int stalls = diagnostics ? 59 : 61;
        for (int i = 0; i < stalls; ++i)
            ASSERT_FALSE(s.exchange({}));
        s.deliver(orderDatagram(0, 1, {{0}}));
        ASSERT_TRUE(s.exchange({}));
        EXPECT_EQ(s.err.str(), "") << "diagnostics " << diagnostics;
    }
}

TEST(NetworkOrderSource, SubmitsOnlyTheOrdersOfStepsThatReceiveAFrame)
{
    SourceOnLink s(false);
    // The delay frame is available at once, so these orders are submitted and echoed back.
    ASSERT_TRUE(s.exchange({0x10}));
    EXPECT_EQ(s.frame, FrameOrders(1));
    EXPECT_EQ(s.echo, (PlayerOrders{0x10}));

    // Stalled steps return false, and their orders (0x20, 0x30) are dropped rather than queued.
    EXPECT_FALSE(s.exchange({0x20}));
    EXPECT_FALSE(s.exchange({0x30}));
    s.deliver(orderDatagram(0, 1, {{1, 0x10}}));
    ASSERT_TRUE(s.exchange({0x40}));
    EXPECT_EQ(s.echo, (PlayerOrders{0x40}));
    // Throws away everything sent so far, so the check below sees only later traffic.
    s.sentByClient();

    EXPECT_FALSE(s.exchange({}));
    // Exactly one datagram follows, built from 0x40; the orders of the stalled steps never reach
    // the server.
    EXPECT_EQ(s.sentByClient(), (std::vector<Bytes>{orderDatagram(1, 1, {{0x40}})}));
}

TEST(NetworkOrderSource, SubmitsNothingOnceTheGameHasFinished)
{
    SourceOnLink s(false);
    ASSERT_TRUE(s.exchange({}, true));
    EXPECT_EQ(s.frame, FrameOrders(1));
    EXPECT_FALSE(s.exchange({}, true));
    // A zero send count shows that finished steps submit nothing, not even an empty entry.
    EXPECT_EQ(s.link->datagramsSent[0], 0u);
}

TEST(NetworkOrderSource, LostConnectionPassesThrough)
{
    SourceOnLink s(false);
    // With the link closed, exchange throws the same message whether or not the game has finished.
    s.link->closed = true;
    for (bool finished : {false, true}) {
        EXPECT_EQ(errorOf([&] { s.exchange({}, finished); }), "Lost connection to server");
    }
}

}  // namespace
