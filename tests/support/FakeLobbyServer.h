#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GameRecord.h"
#include "LobbyMessages.h"
#include "TestBudget.h"

// How the fake breaks off a handshake on purpose.
enum class HandshakeFault {
    None,
    CloseAfterVersion,             // sends its VERSION, then closes
    CloseInsideConnectionResponse  // sends VERSION and part of CONNECTION_RESPONSE's frame, then closes
};

struct FakeLobbySettings {
    // Must equal the client's login salt for a credentials login to succeed.
    std::string loginSalt;
    uint32_t serverVersion = 1008;
    bool acceptClientVersion = true;
    // Every login is refused with this reason.
    std::optional<std::string> refuseLoginReason;
    // Empty: a fresh random nonce per connection.
    std::vector<uint8_t> nonce;
    // After the client's VERSION the whole handshake's answers (and the lobby's first
    // messages) go out in one write, before the AUTH_REQUEST has arrived; the request is
    // still checked when it comes, and a bad one closes the connection.
    bool answerEagerly = false;
    HandshakeFault fault = HandshakeFault::None;
    // LOBBY_STATE, PLAYER_NAMES and GAME_RESULTS right after a successful login.
    bool announceAfterLogin = true;
    // The game server that RUNNING_GAME_STATE points to; without one the game runs as a
    // single-player online game with no port offset.
    std::optional<uint16_t> gameServerPort;
    // The game server reports the game started as soon as it is made.
    bool gameStartedAtOnce = true;
    uint32_t firstResultIndex = 0;
    uint64_t firstToken = 0x1000;
    // Every connection's outgoing byte stream pauses at these offsets (ascending) until
    // the next step, so that the client sees messages split across reads.
    std::vector<size_t> splitPoints;
    // After this the server closes everything, no longer answers, and its thread ends.
    std::chrono::milliseconds lifetime = testBudget;
};

// A lobby server for tests on 127.0.0.1 with an ephemeral port (the client's base port).
// It performs the handshake, keeps players and rooms, starts games in rooms, collects
// results and recordings and serves recordings back. Driven step by step from the test
// thread with step(), or on a thread of its own; every public call is thread-safe.
class FakeLobbyServer {
public:
    struct Received {
        size_t connection;
        uint8_t type;
        std::vector<uint8_t> body;
    };

    struct Running {
        std::optional<uint16_t> portOffset;
        bool started = false;
        std::vector<uint16_t> participants;
        std::vector<bool> disconnected;
        std::vector<bool> reported;
        uint16_t recordId = 0;
    };

    struct Room {
        std::string description;
        uint16_t minPlayers = 1;
        uint16_t maxPlayers = 1;
        std::vector<uint8_t> gameConfig;
        bool allowRepeatedPlayerIds = false;
        bool allowGuests = false;
        std::vector<uint16_t> members;
        std::vector<int16_t> requestedSlot;
        std::vector<uint16_t> assignedSlot;
        std::vector<bool> ready;
        uint64_t startStamp = 0;
        std::optional<Running> running;
        std::optional<uint16_t> lastResultsIndex;
    };

    explicit FakeLobbyServer(FakeLobbySettings settings);
    ~FakeLobbyServer();
    FakeLobbyServer(const FakeLobbyServer&) = delete;
    FakeLobbyServer& operator=(const FakeLobbyServer&) = delete;

    uint16_t port() const { return port_; }

    // Accepts, reads and answers whatever has arrived, and sends what is due; never blocks.
    void step();
    // Steps every millisecond on a thread of its own until stop() or the lifetime ends.
    void startThread();
    void stop();

    void addAccount(const std::vector<uint8_t>& id, const std::vector<uint8_t>& secret, const std::string& name);
    // Records are served as given, so a test can send what a hostile server would: lists
    // shorter than the ids, ids that wrap after 65535 (with firstResultIndex).
    void addGameRecord(const GameRecord& record);
    // A room as given, in the first free room slot; returns its index. Its members must be
    // players of this server, and its per-member lists as long as its members.
    uint16_t addRoom(const Room& room);
    void addRecording(uint16_t recordId, const std::vector<uint8_t>& file);

    // A message (type byte and body) to one connection, framed by the server.
    void sendMessage(size_t connection, const std::vector<uint8_t>& message);
    // Bytes as they are, without a frame.
    void sendRawBytes(size_t connection, const std::vector<uint8_t>& bytes);
    void sendServerError(size_t connection, bool fatal, const std::string& text);
    void broadcastLobbyState();
    // The game server's word: the room's game is started, or a participant is gone.
    void markGameStarted(uint16_t room);
    void markDisconnected(uint16_t room, size_t participant);
    void closeConnection(size_t connection);
    // Every byte queued for the connection is written and acknowledged by the peer's end, so
    // that the peer's next read may take all of it.
    bool delivered(size_t connection) const;

    std::vector<Received> received() const;
    size_t countReceived(LobbyMessageType type) const;
    // Any code, also one outside the message set.
    size_t countReceived(uint8_t type) const;
    std::vector<std::vector<uint8_t>> uploads() const;
    std::optional<Room> room(uint16_t index) const;
    std::vector<GameRecord> records() const;
    // The token GAME_START gave each player number in the last game started.
    std::map<uint16_t, uint64_t> lastTokens() const;
    std::optional<std::vector<uint8_t>> guestSecret(const std::vector<uint8_t>& id) const;
    size_t connectionCount() const;

private:
    struct Player {
        size_t connection = 0;
        std::vector<uint8_t> id;
        std::string name;
        bool guest = false;
        int16_t room = -1;
    };

    struct Connection {
        int fd = -1;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
        size_t sent = 0;  // bytes of this connection's outgoing stream written so far
        bool closeWhenFlushed = false;
        int handshake = 0;  // 0 wants VERSION, 1 wants AUTH_REQUEST, 2 logged in
        std::vector<uint8_t> nonce;
        std::optional<uint16_t> player;
        bool eagerAnswered = false;
    };

    void stepLocked();
    void acceptNew();
    void readFrom(size_t index);
    void flush(size_t index);
    void closeLocked(size_t index);
    void queueFrame(size_t connection, const std::vector<uint8_t>& message);
    void handleMessage(size_t connection, const uint8_t* data, size_t length);
    void handleVersion(size_t connection, const uint8_t* body, size_t length);
    void handleAuthRequest(size_t connection, const uint8_t* body, size_t length);
    void handleLobbyMessage(uint16_t player, LobbyMessageType type, const uint8_t* body, size_t length);
    std::optional<uint16_t> login(size_t connection, const std::vector<uint8_t>& id, std::optional<uint64_t> hash,
                                  std::string& reason, std::vector<uint8_t>& guestSecretOut);
    uint16_t addPlayer(size_t connection, const std::vector<uint8_t>& id, const std::string& name, bool guest);
    void announceTo(size_t connection);
    void leaveRoom(uint16_t player);
    void joinRoom(uint16_t player, uint16_t room);
    void assignSlots(Room& room);
    void startGame(uint16_t player, uint64_t stamp);
    void reportGameEnd(uint16_t player, const std::vector<uint8_t>& result);
    void completeGame(uint16_t roomIndex);
    GameRecord& recordWithId(uint16_t id);
    // Puts the room into the first free room slot and returns its index.
    uint16_t placeRoom(Room room);
    void broadcastLobbyStateLocked();
    void sendRunningGameState(uint16_t roomIndex);
    void broadcastPlayerNames();
    void sendGameResults(size_t connection);
    std::vector<uint8_t> lobbyStateMessage() const;
    std::vector<uint8_t> runningGameStateMessage(const Running& running) const;
    std::vector<uint8_t> playerNamesMessage() const;
    std::vector<uint8_t> gameResultsMessage() const;
    uint64_t expectedHash(const std::vector<uint8_t>& nonce, const std::vector<uint8_t>& secret) const;
    std::vector<uint8_t> randomBytes(size_t count);
    bool expired() const;
    void threadMain();

    FakeLobbySettings settings_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    std::vector<Connection> connections_;
    std::vector<std::optional<Player>> players_;
    std::vector<std::optional<Room>> rooms_;
    std::map<std::vector<uint8_t>, std::pair<std::vector<uint8_t>, std::string>> accounts_;
    std::map<std::vector<uint8_t>, std::vector<uint8_t>> guestSecrets_;
    std::vector<GameRecord> records_;
    std::map<uint16_t, std::vector<uint8_t>> recordings_;
    std::vector<std::vector<uint8_t>> uploads_;
    std::vector<Received> received_;
    std::map<uint16_t, uint64_t> lastTokens_;
    uint64_t nextToken_;
    uint64_t nextStamp_ = 0x5157A300;
    uint32_t randomState_ = 0x2545F491;
    int guestCount_ = 0;

    mutable std::mutex mutex_;
    std::atomic<bool> stopRequested_{false};
    std::thread thread_;
};
