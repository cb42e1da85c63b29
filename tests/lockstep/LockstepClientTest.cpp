/*
 * Tests LockstepClient in two ways. ClientOnLink puts one client on an in-memory link, with the
 * test playing the server, to check datagram contents, acknowledgement handling and which
 * malformed input is ignored. runLockstep wires several clients, wrapped as network order sources,
 * to a FakeGameServer over channels with random loss and steps them together.
 * expectConsistentLockstep then checks that every client played the same frames the server built.
 */
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "FakeGameServer.h"
#include "GameDatagrams.h"
#include "ImpairedDatagramChannel.h"
#include "InMemoryDatagramChannel.h"
#include "LockstepClient.h"
#include "NetworkOrderSource.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Swallows the clients' progress lines in runs with many clients.
std::ostream quietLog(nullptr);

// A packed frame holds, for each player in turn, a length byte and that many order bytes. at()
// throws if the bytes end early.
FrameOrders unpack(const PackedFrameOrders& packed, int numPlayers)
{
    FrameOrders frame;
    size_t pos = 0;
    for (int p = 0; p < numPlayers; ++p) {
        size_t n = packed.at(pos);
        frame.emplace_back(packed.begin() + static_cast<long>(pos + 1),
                           packed.begin() + static_cast<long>(pos + 1 + n));
        pos += 1 + n;
    }
    return frame;
}

// A lockstep client on one end of an in-process link; the test plays the server on the other.
struct ClientOnLink {
    // The link is kept so tests can read its datagram counters or close it. The log captures the
    // client's progress lines.
    explicit ClientOnLink(int numPlayers, int delayFrames)
    {
        InMemoryChannelPair pair = makeInMemoryChannelPair();
        link = pair.link;
        server = std::move(pair.server);
        client = std::make_shared<LockstepClient>(std::move(pair.client), numPlayers, delayFrames, log);
    }

    void deliver(const Bytes& datagram) { server->send(datagram.data(), datagram.size()); }

    // Drains everything the client has sent so far, so each call sees only the datagrams sent
    // since the previous one.
    std::vector<Bytes> sentByClient()
    {
        std::vector<Bytes> out;
        server->receive([&](const uint8_t* d, size_t n) { out.emplace_back(d, d + n); });
        return out;
    }

    // An empty result means no frame was ready this step.
    FrameOrders step()
    {
        FrameOrders out;
        client->communicate(out);
        return out;
    }

    std::ostringstream log;
    std::shared_ptr<InMemoryLink> link;
    std::unique_ptr<IDatagramChannel> server;
    std::shared_ptr<LockstepClient> client;
};

TEST(LockstepClient, PlaysDelayFramesOfEmptyOrdersAndSendsNothingBeforeFirstSubmit)
{
    ClientOnLink c(3, 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(c.step(), FrameOrders(3)) << "step " << i;
    EXPECT_TRUE(c.step().empty());
    // Nothing goes out before the first orders are submitted.
    EXPECT_EQ(c.link->datagramsSent[0], 0u);
}

TEST(LockstepClient, ResendsUnacknowledgedFramesNewestFirstUntilAcknowledged)
{
    ClientOnLink c(2, 15);
    c.client->submitLocalOrders({0x0A});
    c.client->submitLocalOrders({});
    c.client->submitLocalOrders({0x0B, 0x0C});
    Bytes allThree = orderDatagram(2, 0, {{0x0B, 0x0C}, {}, {0x0A}});
    // Layout: one kind byte, then the newest frame number and the acknowledgement as 8-byte
    // little-endian values, then an entry count byte, then the entries newest first, each prefixed
    // by its length.
    EXPECT_EQ(allThree, (Bytes{3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 0x0B, 0x0C, 0, 1, 0x0A}));

    c.step();
    c.step();
    // With no acknowledgement yet, each step resends all three frames.
    EXPECT_EQ(c.sentByClient(), (std::vector<Bytes>{allThree, allThree}));

    // The server sends its frame 0 and acknowledges two client frames. Only frame 2 is resent, now
    // acknowledging server frame 0 with 1.
    c.deliver(orderDatagram(0, 2, {{1, 0x55, 0}}));
    c.step();
    EXPECT_EQ(c.sentByClient(), (std::vector<Bytes>{orderDatagram(2, 1, {{0x0B, 0x0C}})}));

    // Acknowledging 3 covers every frame, so nothing more is sent.
    c.deliver(orderDatagram(0, 3, {}));
    c.step();
    EXPECT_TRUE(c.sentByClient().empty());
    EXPECT_EQ(c.log.str(), "Server acknowledged some data\nStarted receiving data from server\n");
}

TEST(LockstepClient, TakesEachServerFrameOnceAndInOrder)
{
    ClientOnLink c(2, 1);
    std::vector<Bytes> f;
    for (uint8_t j = 0; j < 5; ++j)
        f.push_back({1, j, 0});
    c.client->submitLocalOrders({});
    // The datagrams overlap, repeat and arrive out of order, yet each server frame must come out
    // exactly once and in order.
    c.deliver(orderDatagram(1, 0, {f[1], f[0]}));
    c.deliver(orderDatagram(4, 0, {f[4], f[3], f[2], f[1], f[0]}));
    c.deliver(orderDatagram(4, 0, {f[4], f[3], f[2], f[1], f[0]}));
    c.deliver(orderDatagram(3, 0, {f[3]}));

    EXPECT_EQ(c.step(), FrameOrders(2));
    for (uint8_t j = 0; j < 5; ++j)
        EXPECT_EQ(c.step(), (FrameOrders{{j}, {}})) << "server frame " << int(j);
    EXPECT_TRUE(c.step().empty());

    std::vector<Bytes> sent = c.sentByClient();
    ASSERT_FALSE(sent.empty());
    // The last datagram acknowledges all five server frames and still carries the one own frame
    // not yet acknowledged.
    EXPECT_EQ(sent.back(), orderDatagram(0, 5, {{}}));
}

TEST(LockstepClient, LowerAcknowledgementAndOtherDatagramTypesChangeNothing)
{
    ClientOnLink c(1, 5);
    for (uint8_t k = 0; k < 4; ++k)
        c.client->submitLocalOrders({k});
    c.step();
    // After acknowledgement 3, the lower 1 is ignored, and the hello and confirm datagrams change
    // nothing.
    c.deliver(orderDatagram(0, 3, {{0}}));
    c.deliver(orderDatagram(0, 1, {{0}}));
    c.deliver(helloDatagram(0));
    c.deliver(confirmDatagram());
    c.sentByClient();
    c.step();
    // Only frame 3 remains to send, and the received server frame 0 is acknowledged with 1.
    EXPECT_EQ(c.sentByClient(), (std::vector<Bytes>{orderDatagram(3, 1, {{3}})}));
}

TEST(LockstepClient, IgnoresMalformedServerDatagramsWholly)
{
    Bytes frame0{1, 0x77, 0};
    Bytes valid = orderDatagram(0, 1, {frame0});
    Bytes truncated = valid;
    truncated.pop_back();
    Bytes claimsMore = valid;
    // Offset 17 is the entry count, raised to 2 although the datagram carries one entry.
    claimsMore[17] = 2;
    struct Case {
        const char* name;
        Bytes datagram;
    };
    // Newest 1 needs two entries. Newest 0 with two entries implies a frame before 0. A {1, 0x77}
    // entry covers only one of the two players.
    const std::vector<Case> cases = {
        {"shorter than the header", Bytes(valid.begin(), valid.begin() + 17)},
        {"fewer entries than counted", claimsMore},
        {"entry runs past the end", truncated},
        {"acknowledges an own frame produced but not yet sent", orderDatagram(0, 3, {frame0})},
        {"newest frame wraps the counters", orderDatagram(UINT64_MAX, 1, {frame0})},
        {"fewer entries than new frames", orderDatagram(1, 1, {frame0})},
        {"entries for frames below zero", orderDatagram(0, 1, {frame0, frame0})},
        {"entry is not a frame of every player", orderDatagram(0, 1, {{1, 0x77}})},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.name);
        // Each case starts with frames 0 and 1 sent, frame 2 produced but not sent, and the one
        // delay frame already played.
        ClientOnLink c(2, 1);
        c.client->submitLocalOrders({1});
        c.client->submitLocalOrders({2});
        c.step();
        c.client->submitLocalOrders({3});
        c.sentByClient();

        c.deliver(bad.datagram);
        EXPECT_TRUE(c.step().empty());
        // The bad datagram changed nothing: all three frames are resent with no acknowledgement,
        // and nothing is logged.
        EXPECT_EQ(c.sentByClient(), (std::vector<Bytes>{orderDatagram(2, 0, {{3}, {2}, {1}})}));
        EXPECT_EQ(c.log.str(), "");

        // The valid datagram that follows is accepted in full.
        c.deliver(valid);
        EXPECT_EQ(c.step(), (FrameOrders{{0x77}, {}}));
        EXPECT_EQ(c.sentByClient(), (std::vector<Bytes>{orderDatagram(2, 1, {{3}, {2}})}));
    }
}

TEST(LockstepClient, SendsAtMost255OldestUnacknowledgedFrames)
{
    ClientOnLink c(1, 1);
    for (int k = 0; k < 300; ++k)
        c.client->submitLocalOrders({static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8)});
    c.step();
    std::vector<Bytes> entries;
    // Of 300 submitted frames only the oldest 255, 0 to 254, are sent, newest first.
    for (int k = 254; k >= 0; --k)
        entries.push_back({static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8)});
    EXPECT_EQ(c.sentByClient(), (std::vector<Bytes>{orderDatagram(254, 0, entries)}));
}

TEST(LockstepClient, HoldsBackServerFramesBeyondTheWaitingLimit)
{
    ClientOnLink c(1, 1);
    constexpr uint64_t limit = 4096;
    // Frame j arrives alone, in a datagram whose newest frame is j.
    for (uint64_t j = 0; j < limit; ++j)
        c.deliver(orderDatagram(j, 0, {{1, static_cast<uint8_t>(j)}}));
    EXPECT_EQ(c.step(), FrameOrders(1));
    // Frame 4095 is delivered again before draining. Taking 4096 frames shows that each frame
    // comes out once, the last one included.
    c.deliver(orderDatagram(limit - 1, 0, {{1, static_cast<uint8_t>(limit - 1)}}));
    uint64_t taken = 0;
    FrameOrders last;
    for (FrameOrders f = c.step(); !f.empty(); f = c.step()) {
        last = f;
        ++taken;
    }
    EXPECT_EQ(taken, limit);
    EXPECT_EQ(last, (FrameOrders{{static_cast<uint8_t>(limit - 1)}}));
}

TEST(LockstepClient, ClosedChannelIsALostConnection)
{
    for (bool afterEnd : {false, true}) {
        ClientOnLink c(2, 3);
        c.link->closed = true;
        FrameOrders out;
        // Both communicate and communicateAfterEnd report a closed channel as a lost connection.
        EXPECT_EQ(errorOf([&] { afterEnd ? c.client->communicateAfterEnd(out) : c.client->communicate(out); }),
                  "Lost connection to server");
    }
}

TEST(LockstepClient, RefusesGameParametersItCannotPlay)
{
    // 0, 256 and -1 players, and delays of 0 and 256, are all refused.
    for (auto [players, delay] : std::vector<std::pair<int, int>>{{0, 10}, {256, 10}, {2, 0}, {2, 256}, {-1, 10}}) {
        EXPECT_THROW(LockstepClient(makeInMemoryChannelPair().client, players, delay), std::runtime_error);
    }
}

// ---- Lockstep through the fake game server over a bad network ----

struct Scenario {
    int players = 2;
    uint32_t dropPercent = 0;
    int delayFrames = 15;
    uint64_t seed = 1;
    // -1 never equals a step and makes the burst range empty, so by default there is no burst,
    // withholding or silence.
    int burstStart = -1;
    int burstEnd = -1;
    bool malformed = false;
    int withheldClient = -1;
    int withholdStart = -1;
    int withholdEnd = -1;
    int silentStart = -1;
    int silentEnd = -1;
    size_t targetFrames = 150;
    // Caps the run, so a stuck client ends it and then fails the frame count check.
    int maxSteps = 6000;
};

struct Outcome {
    std::vector<std::vector<FrameOrders>> seen;
    std::vector<std::vector<PlayerOrders>> submitted;
    // Steps at which a client's exchange returned no frame.
    std::vector<std::vector<int>> stallSteps;
    std::vector<PackedFrameOrders> serverFrames;
    int steps = 0;
};

PlayerOrders ordersOf(int client, int step)
{
    Bytes all{static_cast<uint8_t>(client), static_cast<uint8_t>(step), static_cast<uint8_t>(step >> 8)};
    // Takes the first (client + step) % 4 of the three bytes, so sizes run from 0 to 3 and differ
    // between clients.
    return Bytes(all.begin(), all.begin() + (client + step) % 4);
}

Outcome runLockstep(const Scenario& s)
{
    // All channel ends share one Impairment, so the loop can change the drop rate mid-run.
    auto impairment = std::make_shared<Impairment>(Impairment{s.dropPercent, 10, 20});
    std::vector<std::unique_ptr<IOrderSource>> sources;
    std::vector<std::unique_ptr<IDatagramChannel>> serverEnds;
    for (int c = 0; c < s.players; ++c) {
        InMemoryChannelPair pair = makeInMemoryChannelPair();
        auto clientEnd =
            std::make_unique<ImpairedDatagramChannel>(std::move(pair.client), s.seed * 100 + c, impairment);
        serverEnds.push_back(
            std::make_unique<ImpairedDatagramChannel>(std::move(pair.server), s.seed * 100 + 50 + c, impairment));
        sources.push_back(makeNetworkOrderSource(
            std::make_shared<LockstepClient>(std::move(clientEnd), s.players, s.delayFrames, quietLog)));
    }
    FakeGameServerSettings settings;
    settings.numPlayers = s.players;
    settings.lifetimeMs = UINT64_MAX;
    FakeGameServer server(settings, std::move(serverEnds));
    server.setSendMalformed(s.malformed);

    Outcome out;
    out.seen.resize(static_cast<size_t>(s.players));
    out.submitted.resize(static_cast<size_t>(s.players));
    out.stallSteps.resize(static_cast<size_t>(s.players));
    for (int step = 0; step < s.maxSteps; ++step) {
        bool allDone = true;
        for (const auto& seen : out.seen)
            allDone = allDone && seen.size() >= s.targetFrames;
        if (allDone)
            break;
        out.steps = step + 1;
        // The drop rate is 100 percent inside the burst window and the base rate elsewhere.
        impairment->dropPercent = step >= s.burstStart && step < s.burstEnd ? 100 : s.dropPercent;
        if (step == s.withholdStart)
            server.withholdFrom(s.withheldClient, server.builtFrames().size());
        if (step == s.withholdEnd)
            server.releaseWithheld();
        if (step == s.silentStart || step == s.silentEnd)
            server.setSilent(step == s.silentStart);

        for (int c = 0; c < s.players; ++c) {
            auto i = static_cast<size_t>(c);
            FrameOrders frame;
            PlayerOrders echo;
            // A client that has played all its frames keeps answering like a finished game.
            bool finished = out.seen[i].size() >= s.targetFrames;
            // A finished client keeps exchanging with empty orders, but its output is no longer
            // recorded.
            bool ready = sources[i]->exchange(finished, finished ? PlayerOrders{} : ordersOf(c, step), frame, echo);
            if (finished)
                continue;
            if (ready) {
                out.seen[i].push_back(frame);
                out.submitted[i].push_back(echo);
            } else {
                out.stallSteps[i].push_back(step);
            }
        }
        // The server's clock advances by 16 per step.
        server.poll(static_cast<uint64_t>(step) * 16);
    }
    out.serverFrames = server.builtFrames();
    return out;
}

bool stalledWithin(const std::vector<int>& stallSteps, int from, int to)
{
    for (int st : stallSteps)
        if (st >= from && st < to)
            return true;
    return false;
}

void expectConsistentLockstep(const Scenario& s, const Outcome& o)
{
    auto d = static_cast<size_t>(s.delayFrames);
    for (int c = 0; c < s.players; ++c) {
        auto i = static_cast<size_t>(c);
        ASSERT_EQ(o.seen[i].size(), s.targetFrames) << "client " << c << " stuck after " << o.steps << " steps";
        // Every client played exactly targetFrames, the same sequence as client 0.
        EXPECT_EQ(o.seen[i], o.seen[0]) << "client " << c << " saw other frames than client 0";
        for (size_t j = 0; j + d < s.targetFrames; ++j)
            ASSERT_EQ(o.seen[i][d + j][i], o.submitted[i][j]) << "client " << c << " own frame " << j;
    }
    for (size_t f = 0; f < d; ++f)
        EXPECT_EQ(o.seen[0][f], FrameOrders(static_cast<size_t>(s.players)));
    ASSERT_GE(o.serverFrames.size(), s.targetFrames - d);
    for (size_t j = 0; j + d < s.targetFrames; ++j)
        ASSERT_EQ(o.seen[0][d + j], unpack(o.serverFrames[j], s.players)) << "server frame " << j;
}

class LockstepClientUnderBadNetwork : public testing::TestWithParam<std::tuple<int, uint32_t, int>> {};

TEST_P(LockstepClientUnderBadNetwork, EveryClientPlaysTheSameFramesAndRecoversFromABurstOfLoss)
{
    auto [players, drop, delay] = GetParam();
    for (uint64_t seed : {1u, 2u}) {
        Scenario s;
        s.players = players;
        s.dropPercent = drop;
        s.delayFrames = delay;
        s.seed = seed;
        s.burstStart = 40;
        // The burst outlasts the delay by 30 steps, so every client must stall within it.
        s.burstEnd = 40 + delay + 30;
        SCOPED_TRACE("seed " + std::to_string(seed));
        Outcome o = runLockstep(s);
        expectConsistentLockstep(s, o);
        for (int c = 0; c < players; ++c) {
            const auto& stalls = o.stallSteps[static_cast<size_t>(c)];
            EXPECT_TRUE(stalledWithin(stalls, s.burstStart, s.burstEnd)) << "client " << c;
            // Only with no random loss and a delay of at least 15 must play run without stalls
            // before the burst and from 10 steps after it.
            if (drop == 0 && delay >= 15) {
                EXPECT_FALSE(stalledWithin(stalls, 0, s.burstStart)) << "client " << c;
                EXPECT_FALSE(stalledWithin(stalls, s.burstEnd + 10, o.steps)) << "client " << c;
            }
        }
    }
}

// Covers 2 to 4 players, 0, 10 and 50 percent loss, and delays of 1, 15 and 35, with names like
// 2players_drop10percent_delay15.
INSTANTIATE_TEST_SUITE_P(PlayersDropDelay, LockstepClientUnderBadNetwork,
                         testing::Combine(testing::Values(2, 3, 4), testing::Values(0u, 10u, 50u),
                                          testing::Values(1, 15, 35)),
                         [](const testing::TestParamInfo<std::tuple<int, uint32_t, int>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "players_drop" +
                                 std::to_string(std::get<1>(info.param)) + "percent_delay" +
                                 std::to_string(std::get<2>(info.param));
                         });

TEST(LockstepClientThroughFakeServer, SameSeedPlaysTheSameWay)
{
    Scenario s;
    s.players = 3;
    s.dropPercent = 10;
    s.seed = 7;
    Outcome a = runLockstep(s);
    Outcome b = runLockstep(s);
    // Two runs with seed 7 must stall, play and stop alike.
    EXPECT_EQ(a.stallSteps, b.stallSteps);
    EXPECT_EQ(a.seen, b.seen);
    EXPECT_EQ(a.steps, b.steps);
}

TEST(LockstepClientThroughFakeServer, MalformedServerDatagramsLeaveTheFramesIntact)
{
    Scenario s;
    s.players = 3;
    s.dropPercent = 10;
    // The server also sends malformed datagrams, and the frames must still agree.
    s.malformed = true;
    expectConsistentLockstep(s, runLockstep(s));
}

TEST(LockstepClientThroughFakeServer, AWithheldFrameStallsUntilReleased)
{
    Scenario s;
    s.players = 3;
    s.withheldClient = 1;
    s.withholdStart = 30;
    s.withholdEnd = 100;
    Outcome o = runLockstep(s);
    expectConsistentLockstep(s, o);
    // Client 1 stalls while its frames are withheld and plays freely from 10 steps after their
    // release.
    EXPECT_TRUE(stalledWithin(o.stallSteps[1], 30, 100));
    EXPECT_FALSE(stalledWithin(o.stallSteps[1], 110, o.steps));
}

TEST(LockstepClientThroughFakeServer, ASilentServerStallsEveryClientUntilItSpeaksAgain)
{
    Scenario s;
    s.players = 2;
    s.dropPercent = 10;
    s.silentStart = 30;
    s.silentEnd = 100;
    Outcome o = runLockstep(s);
    expectConsistentLockstep(s, o);
    for (const auto& stalls : o.stallSteps) {
        // Every client must stall somewhere in steps 60 to 100 and never from step 110 on.
        EXPECT_TRUE(stalledWithin(stalls, 60, 100));
        EXPECT_FALSE(stalledWithin(stalls, 110, o.steps));
    }
}

}  // namespace
