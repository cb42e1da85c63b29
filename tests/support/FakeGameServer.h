#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "IDatagramChannel.h"
#include "PlayerOrders.h"
#include "TestBudget.h"

struct FakeGameServerSettings {
    uint64_t token = 0;
    // When set, a hello must carry one of these tokens instead, and its sender becomes
    // the participant at that token's position, as a lobby gives each player a token of
    // its own; a token already taken by another sender is ignored.
    std::vector<uint64_t> participantTokens;
    int numPlayers = 2;
    // Unacknowledged frames are sent again this often even when nothing arrives.
    uint64_t resendIntervalMs = 20;
    // The confirm goes out this long after a participant's first hello; never when unset.
    std::optional<uint64_t> confirmDelayMs = 0;
    // After this the server neither reads nor sends, and its thread ends.
    uint64_t lifetimeMs = std::chrono::milliseconds(testBudget).count();
};

// A game server for tests: confirms hellos carrying the game's token, collects every
// participant's order datagrams, builds a frame once all orders for it are there (packed
// in participant order) and sends each participant its unacknowledged frames, newest
// first, on receipt and on a timer. Runs over in-process channels, driven step by step
// with a test clock, or over UDP on 127.0.0.1 on a thread of its own.
class FakeGameServer {
public:
    // Channel i belongs to participant i.
    FakeGameServer(FakeGameServerSettings settings, std::vector<std::unique_ptr<IDatagramChannel>> channels);
    // Binds an ephemeral port on 127.0.0.1; participants take their slots in the order of
    // their first valid hello.
    static std::unique_ptr<FakeGameServer> listenOnLoopback(FakeGameServerSettings settings);
    ~FakeGameServer();

    FakeGameServer(const FakeGameServer&) = delete;
    FakeGameServer& operator=(const FakeGameServer&) = delete;

    uint16_t port() const;

    // Reads everything that arrived, answers it and sends what the timer asks for.
    void poll(uint64_t nowMs);
    // Polls every millisecond on a thread of its own until stop() or the lifetime ends.
    void startThread();
    void stop();

    void setSilent(bool silent);
    // Frames from firstWithheldFrame on are not sent to that participant until released.
    void withholdFrom(int participant, uint64_t firstWithheldFrame);
    void releaseWithheld();
    // Every good order datagram is preceded by a malformed one of a rotating kind.
    void setSendMalformed(bool sendMalformed);
    // Loopback only: answers leave from a second socket with a port of its own.
    void setReplyFromSecondSocket(bool fromSecond);
    void setConfirmDelay(std::optional<uint64_t> confirmDelayMs);

    std::vector<PackedFrameOrders> builtFrames() const;
    int hellosReceived() const;
    int participantCount() const;

private:
    class Transport;
    class MemoryTransport;
    class UdpTransport;

    struct Participant {
        int peer = -1;
        std::optional<uint64_t> firstHelloMs;
        bool confirmSent = false;
        std::vector<PlayerOrders> orders;
        uint64_t acknowledged = 0;
        uint64_t lastSentMs = 0;
        bool replyDue = false;
    };

    FakeGameServer(FakeGameServerSettings settings, std::unique_ptr<Transport> transport);

    void pollLocked(uint64_t nowMs);
    void handleDatagram(int peer, const uint8_t* data, size_t length, uint64_t nowMs);
    void handleHello(int peer, const uint8_t* data, size_t length, uint64_t nowMs);
    void handleOrders(Participant& participant, const uint8_t* data, size_t length);
    void buildFrames();
    void sendConfirm(Participant& participant);
    void sendFrames(int slot, uint64_t nowMs);
    int slotOfPeer(int peer) const;
    void threadMain();

    FakeGameServerSettings settings_;
    std::unique_ptr<Transport> transport_;
    std::vector<Participant> participants_;
    std::vector<PackedFrameOrders> frames_;
    int hellos_ = 0;
    bool silent_ = false;
    int withheldParticipant_ = -1;
    uint64_t firstWithheldFrame_ = 0;
    bool sendMalformed_ = false;
    int malformedKind_ = 0;
    bool fromSecondSocket_ = false;

    mutable std::mutex mutex_;
    std::atomic<bool> stopRequested_{false};
    std::thread thread_;
};
