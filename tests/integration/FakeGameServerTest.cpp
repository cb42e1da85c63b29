/*
 * Exercises FakeGameServer in two settings. Over an in-memory channel pair, driven by explicit
 * poll times, it checks when the server confirms a hello that carries its game token. Over real
 * loopback UDP, two lockstep clients first get their hellos confirmed and then play 60 frames that
 * must come out identical. ServerOnLink bundles one server with the client end of its link, and
 * LoopbackUdpChannel is the client channel for the UDP test.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FakeGameServer.h"
#include "GameDatagrams.h"
#include "InMemoryDatagramChannel.h"
#include "LockstepClient.h"
#include "NetworkOrderSource.h"
#include "TestBudget.h"

namespace {

constexpr uint8_t confirmKind = static_cast<uint8_t>(DatagramKind::confirm);

// Swallows the clients' progress lines.
std::ostream quietLog(nullptr);

struct ServerOnLink {
    // A one-player server whose only link is the server end of an in-memory pair. confirmDelay
    // becomes confirmDelayMs, and nullopt is used below as the case where the server never
    // confirms.
    explicit ServerOnLink(std::optional<uint64_t> confirmDelay)
    {
        InMemoryChannelPair pair = makeInMemoryChannelPair();
        client = std::move(pair.client);
        std::vector<std::unique_ptr<IDatagramChannel>> ends;
        ends.push_back(std::move(pair.server));
        FakeGameServerSettings settings;
        settings.token = 0x0102030405060708ull;
        settings.numPlayers = 1;
        settings.confirmDelayMs = confirmDelay;
        server = std::make_unique<FakeGameServer>(settings, std::move(ends));
    }

    void hello(uint64_t token)
    {
        const std::vector<uint8_t> h = helloDatagram(token);
        client->send(h.data(), h.size());
    }

    int confirms()
    {
        int n = 0;
        // Drains every pending datagram but counts only one-byte confirm datagrams, so each call
        // reports the confirms that arrived since the previous call.
        client->receive([&](const uint8_t* d, size_t len) { n += (len == 1 && d[0] == confirmKind) ? 1 : 0; });
        return n;
    }

    std::unique_ptr<IDatagramChannel> client;
    std::unique_ptr<FakeGameServer> server;
};

TEST(FakeGameServerTest, ConfirmsTheGameTokenAtOnceLateOrNever)
{
    ServerOnLink atOnce(0);
    atOnce.hello(0x0102030405060708ull);
    atOnce.server->poll(0);
    EXPECT_EQ(atOnce.confirms(), 1);

    // A hello with a different token is neither confirmed nor counted as received.
    ServerOnLink wrongToken(0);
    wrongToken.hello(0x0807060504030201ull);
    wrongToken.server->poll(0);
    EXPECT_EQ(wrongToken.confirms(), 0);
    EXPECT_EQ(wrongToken.server->hellosReceived(), 0);

    // Hellos go out at 0, 200 and 400 ms; at 600 three have been counted, so none is sent. The
    // single confirm arrives at 450 ms, 450 after the first hello; the later hellos neither
    // restart the delay nor bring extra confirms.
    ServerOnLink late(450);
    for (uint64_t t = 0; t <= 600; t += 50) {
        if (t % 200 == 0 && late.server->hellosReceived() < 3)
            late.hello(0x0102030405060708ull);
        late.server->poll(t);
        EXPECT_EQ(late.confirms(), t == 450 ? 1 : 0) << t << " ms";
    }
    EXPECT_EQ(late.server->hellosReceived(), 3);

    // With no delay set, even a poll 5000 ms later sends no confirm.
    ServerOnLink never(std::nullopt);
    never.hello(0x0102030405060708ull);
    never.server->poll(0);
    never.server->poll(5000);
    EXPECT_EQ(never.confirms(), 0);
}

// A bare non-blocking UDP socket that accepts datagrams from any sender, as the game
// client's channel does.
class LoopbackUdpChannel : public IDatagramChannel {
public:
    // Every send goes to the given loopback port. The socket is never bound to a peer or
    // connected, so datagrams from any port are accepted, which the server's replies from a second
    // socket need.
    explicit LoopbackUdpChannel(uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL, 0) | O_NONBLOCK);
        to_.sin_family = AF_INET;
        to_.sin_port = htons(port);
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~LoopbackUdpChannel() override { ::close(fd_); }

    bool send(const uint8_t* data, size_t length) override
    {
        // A send succeeds only if the whole datagram went out in one sendto.
        return sendto(fd_, data, length, 0, reinterpret_cast<const sockaddr*>(&to_), sizeof(to_)) ==
            static_cast<ssize_t>(length);
    }

    void receive(std::function<void(const uint8_t*, size_t)> onDatagram) override
    {
        // 65536 bytes holds any UDP payload, so no datagram is cut short.
        uint8_t buffer[65536];
        ssize_t n;
        // On the non-blocking socket an empty queue makes recv return -1 at once, ending the drain
        // instead of waiting; a zero-length datagram also ends it.
        while ((n = recv(fd_, buffer, sizeof(buffer), 0)) > 0)
            onDatagram(buffer, static_cast<size_t>(n));
    }

    bool isOpen() override { return fd_ >= 0; }
    std::optional<TransportDiagnostics> diagnostics() override { return std::nullopt; }

private:
    int fd_ = -1;
    sockaddr_in to_{};
};

TEST(FakeGameServerTest, PlaysLockstepOverLoopbackUdpAnsweringFromASecondSocket)
{
    FakeGameServerSettings settings;
    settings.token = 42;
    settings.numPlayers = 2;
    auto server = FakeGameServer::listenOnLoopback(settings);
    // Replies then come from a different socket than the one the hellos go to.
    server->setReplyFromSecondSocket(true);
    server->startThread();

    const auto deadline = std::chrono::steady_clock::now() + testBudget;
    std::vector<std::unique_ptr<IOrderSource>> sources;
    for (int c = 0; c < 2; ++c) {
        auto channel = std::make_unique<LoopbackUdpChannel>(server->port());
        const std::vector<uint8_t> hello = helloDatagram(42);
        bool confirmed = false;
        // Hellos are resent about every 5 ms until a datagram starting with the confirm byte
        // arrives or the budget runs out.
        while (!confirmed && std::chrono::steady_clock::now() < deadline) {
            channel->send(hello.data(), hello.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            channel->receive([&](const uint8_t* d, size_t) { confirmed = confirmed || d[0] == confirmKind; });
        }
        ASSERT_TRUE(confirmed);
        sources.push_back(makeNetworkOrderSource(std::make_shared<LockstepClient>(std::move(channel), 2, 3, quietLog)));
    }

    std::vector<std::vector<FrameOrders>> seen(2);
    while ((seen[0].size() < 60 || seen[1].size() < 60) && std::chrono::steady_clock::now() < deadline) {
        for (int c = 0; c < 2; ++c) {
            FrameOrders frame;
            PlayerOrders echo;
            // Client c sends orders holding just c. Once it has 60 frames, it keeps calling
            // exchange with finished set and empty orders, and its later frames are not recorded.
            bool finished = seen[static_cast<size_t>(c)].size() >= 60;
            if (sources[static_cast<size_t>(c)]->exchange(
                    finished, finished ? PlayerOrders{} : PlayerOrders{uint8_t(c)}, frame, echo) &&
                !finished)
                seen[static_cast<size_t>(c)].push_back(frame);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server->stop();
    ASSERT_EQ(seen[0].size(), 60u);
    EXPECT_EQ(seen[0], seen[1]);
    // Frame 3 holds player 0's orders and then player 1's, matching what each client sent.
    EXPECT_EQ(seen[0][3], (FrameOrders{{0}, {1}}));
    EXPECT_EQ(server->participantCount(), 2);
}

}  // namespace
