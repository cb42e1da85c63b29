/*
 * Runs LobbyClient against a FakeLobbyServer over a local TCP channel. Each test logs in through a
 * ConnectToLobbyServer handshake, then steps the fake and calls processMessages until a condition
 * holds. The tests cover creating and starting games, the snapshot of the own room's running game,
 * game results tracked by record id, player names, server errors, recordings saved under the data
 * folder, keep-alives timed by FakeClock, and the exact bodies of outgoing requests. Hand-built
 * WireWriter messages check how each incoming type treats short or oversized input: some are
 * dropped and leave state as it was, and others make processMessages throw with a fixed text.
 */
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConnectToLobbyServer.h"
#include "ErrorOf.h"
#include "FakeClock.h"
#include "FakeLobbyServer.h"
#include "FakeTcpServer.h"
#include "LobbyClient.h"
#include "LobbyTestSupport.h"
#include "LoginHash.h"
#include "TCPClient.h"
#include "TempDir.h"
#include "WireWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// One logged-in client of the fake.
struct Session {
    // Shared with the LobbyClient, which reads and sends on it; tests also query isConnected on it
    // directly.
    std::shared_ptr<TCPClient> channel;
    std::unique_ptr<LobbyClient> client;
    // processMessages appends to this the record ids of games newly reported as completed. Tests
    // clear it so they see only later reports.
    std::vector<uint16_t> newResults;

    void process() { client->processMessages(newResults); }
};

// Owns the temporary data folder, the fake clock given to each client, and the fake server. start
// must run before logIn, which dereferences server_.
class LobbyClientTest : public testing::Test {
protected:
    void start(FakeLobbySettings settings = {})
    {
        // The caller's salt is always replaced by loginSalt(), so every fake in these tests uses
        // the same salt.
        settings.loginSalt = loginSalt();
        server_ = std::make_unique<FakeLobbyServer>(settings);
    }

    Session logIn()
    {
        Session session;
        session.channel = connectToFake(*server_);
        ConnectToLobbyServer handshake(session.channel, std::nullopt);
        // When driveHandshake gives up and returns false, logIn throws, so the test stops instead
        // of building a client without a player id.
        if (!driveHandshake(*server_, *session.channel, handshake))
            throw std::runtime_error("login timed out");
        // The client is built only after the handshake, from the player id it learned, with the
        // temp folder and the fake clock.
        session.client = std::make_unique<LobbyClient>(session.channel, handshake.ownPlayer(), data_.string(), clock_);
        // This loads the files already in the recordings folder, so recordingStatus reports them
        // as downloaded.
        session.client->rescanRecordings();
        return session;
    }

    // Steps the fake and every session until the condition holds.
    bool pump(std::initializer_list<Session*> sessions, const std::function<bool()>& done)
    {
        // Each round first lets the fake handle what the clients sent, then lets each client read.
        // done is checked last.
        return pollUntil([&] {
            server_->step();
            for (Session* session : sessions)
                session->process();
            return done();
        });
    }

    // The messages reach the client in one read, and one processMessages call handles them.
    void deliverTogether(Session& session, const std::vector<Bytes>& messages)
    {
        // All frames go out in one raw write, so several messages can be tested inside a single
        // processMessages call. The snapshot tests depend on that order within one read.
        Bytes bytes;
        for (const Bytes& message : messages) {
            Bytes frame = framed(message);
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        }
        server_->sendRawBytes(0, bytes);
        // Processing waits until the fake reports the bytes delivered on connection 0, so the one
        // process call below sees all of them.
        EXPECT_TRUE(pollUntil([&] { return server_->delivered(0); }));
        session.process();
    }

    // Drives the client until the message fails it.
    std::string failureOf(Session& session, const Bytes& message)
    {
        server_->sendMessage(0, message);
        // errorOf yields "no error" when nothing is thrown, so the loop runs until processMessages
        // throws. If it never does, that text is returned.
        std::string error = "no error";
        pollUntil([&] {
            error = errorOf([&] { session.process(); });
            return error != "no error";
        });
        return error;
    }

    TempDir data_;
    FakeClock clock_;
    std::unique_ptr<FakeLobbyServer> server_;
};

// A fixed three-byte config. Tests check that it comes back unchanged in room records and in
// runningGameConfig.
const Bytes roomConfig{0x21, 0x22, 0x23};

// LOBBY_STATE with the own player 0 in room 0 (members {0}, slot 2), whose game runs
// (offset 5, started, participant 0 connected) when asked.
Bytes lobbyWithOwnRoom(bool gameRuns = false)
{
    WireWriter w(4);
    w.u64(1).u8(1).sized({1, 1, 1, 1, 1, 1, 1, 1}).i16(0);
    w.u64(1).u8(1).text("Room").u16(1).u16(4).sized(roomConfig).boolean(true).boolean(false);
    w.u64(1).u16(0).u64(1).i16(-1).u64(1).u16(2).u64(1).boolean(true).u64(99);
    // With gameRuns the room carries the running-game block described above; otherwise a single
    // zero byte marks it absent.
    if (gameRuns)
        w.u8(1).u8(1).u16(5).u8(1).u64(1).u16(0).u64(1).u8(0);
    else
        w.u8(0);
    w.u8(0);
    return w.bytes();
}

// RUNNING_GAME_STATE: offset 5, started, participant 0 connected.
const Bytes runningGame =
    WireWriter(LobbyMessageType::RUNNING_GAME_STATE).u8(1).u16(5).u8(1).u64(1).u16(0).u64(1).u8(0).bytes();

// One client goes through the whole flow: create, ready, start, then report the end of the game.
TEST_F(LobbyClientTest, CreatesStartsAndReportsAGameOnTheFakeServer)
{
    FakeLobbySettings settings;
    settings.gameServerPort = 40000;
    start(settings);
    Session s = logIn();

    s.client->createGame("Duel", roomConfig, 1, 2, true, false);
    ASSERT_TRUE(pump({&s}, [&] { return s.client->lobbyState().room(0).has_value(); }));
    const RoomRecord& room = *s.client->lobbyState().room(0);
    EXPECT_EQ(room.description, "Duel");
    EXPECT_EQ(room.gameConfig, roomConfig);
    EXPECT_EQ(room.members, std::vector<uint16_t>{s.client->ownPlayer()});
    EXPECT_EQ(s.client->lobbyState().player(s.client->ownPlayer())->room, 0);

    s.client->setReady(true);
    ASSERT_TRUE(pump({&s}, [&] { return s.client->lobbyState().room(0)->ready == std::vector<bool>{true}; }));
    s.client->startGame();
    ASSERT_TRUE(pump({&s}, [&] { return s.client->snapshot().has_value(); }));

    EXPECT_EQ(s.client->gameAuthToken(), server_->lastTokens().at(s.client->ownPlayer()));
    const RunningGameSnapshot& snapshot = *s.client->snapshot();
    // The offset is the game server port minus the fake's own port, kept in 16 bits. The cast
    // gives the same value even when the difference is negative, since both wrap modulo 65536.
    EXPECT_EQ(snapshot.serverPortOffset, static_cast<uint16_t>(40000 - server_->port()));
    EXPECT_EQ(snapshot.members, std::vector<uint16_t>{s.client->ownPlayer()});
    EXPECT_EQ(snapshot.assignedSlot, std::vector<uint16_t>{0});
    EXPECT_EQ(snapshot.localIndex, 0);
    EXPECT_TRUE(s.client->runningGameStarted());
    EXPECT_EQ(s.client->runningGameConfig(), roomConfig);

    // frame 1234, one team scoring {3, -4500}, and a state checksum. The encoded bytes must match
    // in both the client's and the fake's record 0.
    const GameResult result{1234, {{3, -4500}}, 0xFEEDFACE};
    s.client->reportGameEnd(result);
    ASSERT_TRUE(pump({&s}, [&] { return !s.newResults.empty(); }));
    EXPECT_EQ(s.newResults, std::vector<uint16_t>{0});
    // After the end report the snapshot is cleared, record 0 is announced through newResults, and
    // the room's lastResultsIndex points at it.
    EXPECT_FALSE(s.client->snapshot());
    ASSERT_EQ(s.client->records().size(), 1u);
    EXPECT_TRUE(s.client->records()[0].completed);
    EXPECT_EQ(s.client->records()[0].reportedResults, std::vector<Bytes>{encodeGameResult(result)});
    EXPECT_EQ(server_->records()[0].reportedResults, std::vector<Bytes>{encodeGameResult(result)});
    EXPECT_EQ(s.client->lobbyState().room(0)->lastResultsIndex, std::optional<uint16_t>(0));
}

TEST_F(LobbyClientTest, TwoPlayersPickSlotsAndFollowTheRunningGame)
{
    FakeLobbySettings settings;
    settings.gameServerPort = 40000;
    // The fake does not mark the game started on its own, so runningGameStarted stays false until
    // markGameStarted is called.
    settings.gameStartedAtOnce = false;
    for (size_t point = 300; point < 5000; point += 7)
        settings.splitPoints.push_back(point);
    start(settings);
    Session host = logIn();
    Session guest = logIn();

    host.client->createGame("Pair", roomConfig, 2, 2, true, true);
    ASSERT_TRUE(pump({&host, &guest}, [&] { return guest.client->lobbyState().room(0).has_value(); }));
    guest.client->joinRoom(0);
    ASSERT_TRUE(pump({&host, &guest}, [&] { return host.client->lobbyState().room(0)->members.size() == 2; }));
    // The guest takes slot 3, so slots become {0, 3}. localIndex later follows membership order,
    // not slot number.
    guest.client->moveToSlot(3);
    host.client->setReady(true);
    guest.client->setReady(true);
    ASSERT_TRUE(pump({&host, &guest}, [&] {
        const RoomRecord& room = *guest.client->lobbyState().room(0);
        return room.ready == std::vector<bool>{true, true} && room.assignedSlot == std::vector<uint16_t>{0, 3};
    }));

    // The fake refuses the guest's start with a server error, and no snapshot appears.
    guest.client->startGame();
    ASSERT_TRUE(pump({&host, &guest}, [&] { return !guest.client->serverErrors().empty(); }));
    EXPECT_EQ(guest.client->serverErrors().front().text, "Cannot start the game");
    EXPECT_FALSE(guest.client->snapshot());

    host.client->startGame();
    ASSERT_TRUE(pump({&host, &guest},
                     [&] { return host.client->snapshot().has_value() && guest.client->snapshot().has_value(); }));
    EXPECT_EQ(host.client->snapshot()->localIndex, 0);
    EXPECT_EQ(guest.client->snapshot()->localIndex, 1);
    EXPECT_EQ(guest.client->snapshot()->assignedSlot, (std::vector<uint16_t>{0, 3}));
    // Each participant gets its own token, equal to the one the fake recorded for that player.
    EXPECT_NE(host.client->gameAuthToken(), guest.client->gameAuthToken());
    EXPECT_EQ(guest.client->gameAuthToken(), server_->lastTokens().at(guest.client->ownPlayer()));
    EXPECT_FALSE(host.client->runningGameStarted());
    EXPECT_FALSE(host.client->allOthersDisconnected());

    server_->markGameStarted(0);
    ASSERT_TRUE(
        pump({&host, &guest}, [&] { return host.client->runningGameStarted() && guest.client->runningGameStarted(); }));
    // With participant 1 marked disconnected, the host sees every other player gone, while the
    // guest still sees the host connected.
    server_->markDisconnected(0, 1);
    ASSERT_TRUE(pump({&host, &guest}, [&] { return host.client->allOthersDisconnected(); }));
    EXPECT_EQ(host.client->runningGameDisconnected(), (std::vector<bool>{false, true}));
    EXPECT_FALSE(guest.client->allOthersDisconnected());
}

TEST_F(LobbyClientTest, RunningGameStateSetsTheSnapshotAndLobbyStateClearsIt)
{
    start();
    Session s = logIn();
    s.process();
    // Room state and running state arrive in one read. The snapshot takes offset 5, member 0 and
    // slot 2, and localIndex is 0.
    deliverTogether(s, {lobbyWithOwnRoom(), runningGame});
    ASSERT_TRUE(s.client->snapshot());
    EXPECT_EQ(*s.client->snapshot(), (RunningGameSnapshot{5, {0}, {2}, 0}));
    const RunningGameState& game = *s.client->lobbyState().room(0)->runningGame;
    EXPECT_EQ(game, (RunningGameState{5, true, {0}, {false}}));
    EXPECT_EQ(s.client->runningGameConfig(), roomConfig);

    // The message that arrives last wins: a LOBBY_STATE after the running state clears the
    // snapshot.
    deliverTogether(s, {runningGame, lobbyWithOwnRoom()});
    EXPECT_FALSE(s.client->snapshot());

    // A single byte with no body after it leaves the earlier room and its running game in place,
    // but the snapshot is still gone.
    deliverTogether(s, {runningGame, {4}});
    EXPECT_FALSE(s.client->snapshot());
    ASSERT_TRUE(s.client->lobbyState().room(0));
    EXPECT_TRUE(s.client->lobbyState().room(0)->runningGame);
}

// The server's LOBBY_STATE and its RUNNING_GAME_STATE may reach the client in different
// reads; in between, the snapshot is gone but the game still runs.
TEST_F(LobbyClientTest, TheOwnRoomShowsItsRunningGameAcrossSeparateReads)
{
    start();
    Session s = logIn();
    EXPECT_FALSE(s.client->ownRoomShowsRunningGame());  // no lobby state yet
    s.process();
    EXPECT_FALSE(s.client->ownRoomShowsRunningGame());

    struct Step {
        const char* name;
        Bytes message;
        bool snapshot;
        bool shows;
    };
    // ownRoomShowsRunningGame follows the lobby state's own running-game block. It therefore stays
    // true between a LOBBY_STATE and the RUNNING_GAME_STATE that comes in a later read, while a
    // snapshot exists only after the latter. The last step puts the own player in room -1, which
    // clears both.
    const std::vector<Step> steps = {
        {"lobby state with the game", lobbyWithOwnRoom(true), false, true},
        {"running game state", runningGame, true, true},
        {"next lobby state with the game", lobbyWithOwnRoom(true), false, true},
        {"its running game state", runningGame, true, true},
        {"lobby state after the game", lobbyWithOwnRoom(false), false, false},
        {"lobby state with the game again", lobbyWithOwnRoom(true), false, true},
        {"lobby state after leaving",
         WireWriter(LobbyMessageType::LOBBY_STATE).u64(1).u8(1).sized({1}).i16(-1).u64(0).bytes(), false, false},
    };
    for (const Step& step : steps) {
        deliverTogether(s, {step.message});
        EXPECT_EQ(s.client->snapshot().has_value(), step.snapshot) << step.name;
        EXPECT_EQ(s.client->ownRoomShowsRunningGame(), step.shows) << step.name;
    }
}

// A state that ends before its participants are known would start a game with the
// wrong players; disconnected flags that run short are only missing news.
TEST_F(LobbyClientTest, ARunningGameStateShortOfItsParticipantsIsIgnored)
{
    start();
    Session s = logIn();
    s.process();
    // Each of these ends before every participant id is read, or claims a count that no message
    // could hold. None may create a snapshot or make the room show a running game.
    const std::vector<std::pair<const char*, Bytes>> ignored = {
        {"offset and started only", WireWriter(LobbyMessageType::RUNNING_GAME_STATE).u8(1).u16(5).u8(1).bytes()},
        {"offset runs short", WireWriter(LobbyMessageType::RUNNING_GAME_STATE).u8(1).u8(5).bytes()},
        {"no started flag", WireWriter(LobbyMessageType::RUNNING_GAME_STATE).u8(0).bytes()},
        {"participants run short", WireWriter(LobbyMessageType::RUNNING_GAME_STATE).u8(0).u8(1).u64(2).u16(0).bytes()},
        {"hostile participant count",
         WireWriter(LobbyMessageType::RUNNING_GAME_STATE).u8(0).u8(1).u64(~uint64_t{0}).u16(0).bytes()},
    };
    for (const auto& [name, message] : ignored) {
        deliverTogether(s, {lobbyWithOwnRoom(), message});
        EXPECT_FALSE(s.client->snapshot()) << name;
        EXPECT_FALSE(s.client->ownRoomShowsRunningGame()) << name;
    }

    // Here the participants are complete, but the disconnected list claims 2 flags and only 1 byte
    // follows. The state is kept with an empty disconnected list, and with no offset because the
    // first byte is 0.
    deliverTogether(s,
                    {lobbyWithOwnRoom(),
                     WireWriter(LobbyMessageType::RUNNING_GAME_STATE).u8(0).u8(1).u64(1).u16(0).u64(2).u8(1).bytes()});
    ASSERT_TRUE(s.client->snapshot());
    EXPECT_EQ(*s.client->lobbyState().room(0)->runningGame, (RunningGameState{std::nullopt, true, {0}, {}}));
}

TEST_F(LobbyClientTest, GameStartKeepsTheTokenOutOfTheLog)
{
    start();
    Session s = logIn();
    s.process();
    // The client keeps the full token, but the log line must print "(hidden)" instead.
    testing::internal::CaptureStdout();
    deliverTogether(s, {WireWriter(LobbyMessageType::GAME_START).u64(0x1122334455667788).bytes()});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Game started! Auth token: (hidden)\n");
    EXPECT_EQ(s.client->gameAuthToken(), 0x1122334455667788u);
}

TEST_F(LobbyClientTest, WithoutAnOwnRoomRunningGameStateAndStartDoNothing)
{
    start();
    Session s = logIn();
    s.process();
    const Bytes running =
        WireWriter(LobbyMessageType::RUNNING_GAME_STATE).u8(0).u8(1).u64(1).u16(0).u64(1).u8(0).bytes();

    // Three lobby states with no usable own room follow: the own player in room -1, then in room
    // 3, which does not exist, then no players at all. A running state after each still gives no
    // snapshot.
    deliverTogether(
        s, {WireWriter(LobbyMessageType::LOBBY_STATE).u64(1).u8(1).sized({1}).i16(-1).u64(0).bytes(), running});
    EXPECT_FALSE(s.client->snapshot());
    deliverTogether(s,
                    {WireWriter(LobbyMessageType::LOBBY_STATE).u64(1).u8(1).sized({1}).i16(3).u64(0).bytes(), running});
    EXPECT_FALSE(s.client->snapshot());
    deliverTogether(s, {WireWriter(LobbyMessageType::LOBBY_STATE).u64(0).u64(0).bytes(), running});
    EXPECT_FALSE(s.client->snapshot());
    EXPECT_FALSE(s.client->runningGameStarted());
    // With no own running game, allOthersDisconnected reports true.
    EXPECT_TRUE(s.client->allOthersDisconnected());

    // Without an own room, startGame sends nothing.
    s.client->startGame();
    server_->step();
    EXPECT_EQ(server_->countReceived(LobbyMessageType::GAME_START), 0u);
}

// Builds a results message starting at firstIndex, with one record per flag. Every record has the
// same config and five zero u64 fields after its flag.
Bytes gameResults(uint32_t firstIndex, const std::vector<bool>& completed)
{
    WireWriter w(12);
    w.u32(firstIndex).u64(completed.size());
    for (bool done : completed)
        w.sized(roomConfig).boolean(done).u64(0).u64(0).u64(0).u64(0).u64(0);
    return w.bytes();
}

TEST_F(LobbyClientTest, GameResultsReportEachRecordOnceWhenItCompletes)
{
    start();
    Session s = logIn();
    s.process();
    s.newResults.clear();

    // In a window starting at 100, only the second record is complete, so only 101 is reported.
    // Sending the same list again reports nothing new, and 102 is reported once it completes.
    deliverTogether(s, {gameResults(100, {false, true, false})});
    EXPECT_EQ(s.newResults, std::vector<uint16_t>{101});
    deliverTogether(s, {gameResults(100, {false, true, false})});
    EXPECT_EQ(s.newResults, std::vector<uint16_t>{101});
    deliverTogether(s, {gameResults(100, {false, true, true})});
    EXPECT_EQ(s.newResults, (std::vector<uint16_t>{101, 102}));

    const std::vector<GameRecord> before = s.client->records();
    // A results message that ends inside its first index leaves the first index and the records
    // unchanged.
    deliverTogether(s, {{12, 1, 2, 3}});
    EXPECT_EQ(s.client->firstResultIndex(), 100u);
    EXPECT_EQ(s.client->records(), before);

    // A list that runs short keeps what decoded before the shortfall; the fourth record
    // breaks off inside its first field.
    Bytes cut = gameResults(100, {true, true, true});
    // Byte 5 is the low byte of the little-endian count, after the type byte and the four-byte
    // index. The list now claims 4 records while only three follow.
    cut[5] = 4;
    WireWriter fourth;
    // The fourth record's first field claims 60 bytes but only 45 follow. The three records before
    // it are kept, and 100 is reported because it is now complete.
    fourth.u64(60).raw(Bytes(45, 0));
    cut.insert(cut.end(), fourth.bytes().begin(), fourth.bytes().end());
    deliverTogether(s, {cut});
    EXPECT_EQ(s.newResults, (std::vector<uint16_t>{101, 102, 100}));
    EXPECT_EQ(s.client->records().size(), 4u);
}

// Completed games are remembered by record id, so a server that moves its window of
// records neither reports a game twice nor hides one, also where the 16-bit ids wrap.
TEST_F(LobbyClientTest, GameResultsFollowRecordIdsWhenTheWindowMoves)
{
    start();
    Session s = logIn();
    s.process();
    s.newResults.clear();

    deliverTogether(s, {gameResults(100, {false, true, false})});
    // The window moves forward by one. 101 was reported before, so only 102 is new, and record()
    // finds ids by value rather than by position.
    deliverTogether(s, {gameResults(101, {true, true})});
    EXPECT_EQ(s.newResults, (std::vector<uint16_t>{101, 102}));
    EXPECT_EQ(s.client->record(101), &s.client->records()[0]);
    EXPECT_EQ(s.client->record(102), &s.client->records()[1]);
    EXPECT_EQ(s.client->record(100), nullptr);
    EXPECT_EQ(s.client->record(103), nullptr);

    s.newResults.clear();
    // 0x1FFFF kept in 16 bits is 0xFFFF, and the next record wraps to id 0. Both are new.
    deliverTogether(s, {gameResults(0x1FFFF, {true, true})});
    EXPECT_EQ(s.newResults, (std::vector<uint16_t>{0xFFFF, 0}));
    EXPECT_EQ(s.client->record(0xFFFF), &s.client->records()[0]);
    EXPECT_EQ(s.client->record(0), &s.client->records()[1]);
    EXPECT_EQ(s.client->record(1), nullptr);
}

TEST_F(LobbyClientTest, PlayerNamesAreTakenUpToAShortfall)
{
    start();
    Session s = logIn();
    s.process();
    const Bytes ada{0xA1}, bob{0xB0}, cy{0xC7};
    // Three entries are declared, but the third stops after its key. Ada and Bob are taken, the
    // flag 1 after Bob marks a guest, and the third key gets no name.
    Bytes names = WireWriter(LobbyMessageType::PLAYER_NAMES)
                      .u64(3)
                      .sized(ada)
                      .text("Ada")
                      .u8(0)
                      .sized(bob)
                      .text("Bob")
                      .u8(1)
                      .sized(cy)
                      .bytes();
    deliverTogether(s, {names});
    EXPECT_EQ(s.client->players().name(ada), "Ada");
    EXPECT_TRUE(s.client->players().isGuest(bob));
    EXPECT_EQ(s.client->players().name(cy), "");

    // A count beyond the bytes after it leaves the list empty.
    deliverTogether(s, {WireWriter(LobbyMessageType::PLAYER_NAMES).u64(1000).sized(ada).text("Eve").u8(0).bytes()});
    EXPECT_EQ(s.client->players().name(ada), "Ada");
}

TEST_F(LobbyClientTest, ServerErrorsQueueUpToFiftyAndAFatalOneEndsTheConnection)
{
    start();
    Session s = logIn();
    s.process();
    // A fixed system time lets the test compare each error's timestamp.
    clock_.setSystemTicks(1'234'567 * systemTicksPerSecond);
    std::vector<Bytes> errors;
    for (int i = 0; i < 51; ++i)
        errors.push_back(WireWriter(LobbyMessageType::SERVER_ERROR).u8(0).text("error " + std::to_string(i)).bytes());
    // Fifty-one errors arrive in one read. The queue holds at most 50, so the oldest, "error 0",
    // is dropped.
    deliverTogether(s, errors);

    ASSERT_EQ(s.client->serverErrors().size(), 50u);
    EXPECT_EQ(s.client->serverErrors().front().text, "error 1");
    EXPECT_EQ(s.client->serverErrors().back().text, "error 50");
    EXPECT_EQ(s.client->serverErrors().front().time, clock_.systemTicks());
    EXPECT_FALSE(s.client->serverErrors().back().shown);
    s.client->markServerErrorsShown();
    EXPECT_TRUE(s.client->serverErrors().back().shown);

    // With 2 in the first byte, processMessages throws with the server's text, and that error is
    // not queued, so the last entry is still "error 50".
    EXPECT_EQ(failureOf(s, WireWriter(LobbyMessageType::SERVER_ERROR).u8(2).text("Server going down").bytes()),
              "Error received from server: Server going down");
    EXPECT_EQ(s.client->serverErrors().back().text, "error 50");
}

// name becomes the suffix of the parameterized test name, so it may contain only letters, digits
// and underscores.
struct BadMessage {
    const char* name;
    Bytes message;
    const char* error;
};

class LobbyClientBadMessageTest : public LobbyClientTest, public testing::WithParamInterface<BadMessage> {};

TEST_P(LobbyClientBadMessageTest, FailsWithTheMatchingError)
{
    start();
    Session s = logIn();
    EXPECT_EQ(failureOf(s, GetParam().message), GetParam().error);
}

// Each body starts with its type byte. Codes the client does not accept fail with the code in the
// text. Known types whose bodies run short, or claim more bytes than follow, fail with that type's
// parse error.
INSTANTIATE_TEST_SUITE_P(
    Messages, LobbyClientBadMessageTest,
    testing::Values(BadMessage{"Empty", {}, "Invalid message from server: too small"},
                    BadMessage{"Version", {0, 0xF0, 3, 0, 0}, "Unknown message type from server: 0"},
                    BadMessage{"AuthResponse", {3, 1, 0, 0, 0, 0, 0, 0}, "Unknown message type from server: 3"},
                    BadMessage{"GuestCredentials", {19}, "Unknown message type from server: 19"},
                    BadMessage{"OutsideTheTable", {42}, "Unknown message type from server: 42"},
                    BadMessage{"HighestCode", {255}, "Unknown message type from server: 255"},
                    BadMessage{"ShortGameStart", {9, 1, 2, 3, 4, 5, 6, 7}, "Invalid game start message"},
                    BadMessage{"EmptyServerError", {15}, "Failed to parse SERVER_ERROR message"},
                    BadMessage{"HostileErrorText",
                               WireWriter(LobbyMessageType::SERVER_ERROR).u8(0).u64(~uint64_t{0}).u8('x').bytes(),
                               "Failed to parse SERVER_ERROR message"},
                    BadMessage{"RecordingWithoutId", {18, 7}, "Failed to parse RECORDING_DATA message"},
                    BadMessage{"RecordingWithoutLength", {18, 7, 0, 1, 0, 0}, "Failed to parse RECORDING_DATA message"},
                    BadMessage{"RecordingLongerThanItsBytes",
                               WireWriter(LobbyMessageType::RECORDING_DATA).u16(7).u64(1000).raw(Bytes(999, 1)).bytes(),
                               "Failed to parse RECORDING_DATA message"}),
    [](const testing::TestParamInfo<BadMessage>& info) { return info.param.name; });

TEST_F(LobbyClientTest, HostileCountsInLenientMessagesAreRefusedWithoutAllocating)
{
    start();
    Session s = logIn();
    s.process();
    const LobbyState before = s.client->lobbyState();
    // Huge counts in four message types must be refused by checking them against the bytes that
    // remain. The valid lobby state in the middle still applies, no record is added, no running
    // game is set, and the connection stays up.
    deliverTogether(
        s,
        {WireWriter(LobbyMessageType::LOBBY_STATE).u64(uint64_t{1} << 62).u8(1).bytes(),
         WireWriter(LobbyMessageType::GAME_RESULTS).u32(5).u64(~uint64_t{0}).bytes(),
         WireWriter(LobbyMessageType::PLAYER_NAMES).u64(~uint64_t{0} >> 1).bytes(), lobbyWithOwnRoom(),
         WireWriter(LobbyMessageType::RUNNING_GAME_STATE).u8(1).u16(9).u8(1).u64(uint64_t{1} << 60).u16(0).bytes()});
    EXPECT_TRUE(s.client->records().empty());
    EXPECT_FALSE(s.client->snapshot());
    EXPECT_FALSE(s.client->lobbyState().room(0)->runningGame);
    EXPECT_TRUE(s.channel->isConnected());
}

TEST_F(LobbyClientTest, DownloadsARequestedRecordingIntoTheRecordingsFolder)
{
    start();
    Session s = logIn();
    const Bytes file(1000, 0x5A);
    server_->addRecording(7, file);

    s.client->requestRecording(7);
    // Right after the request the status is not downloaded but requested; after the download it is
    // the reverse.
    EXPECT_EQ(s.client->recordingStatus(7), (RecordingStatus{false, true}));
    testing::internal::CaptureStdout();
    const bool downloaded = pump({&s}, [&] { return s.client->recordingStatus(7).downloaded; });
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(downloaded);

    // Files go to recordings/recording<id>.bin under the data folder, and the log line names the
    // full path and the byte count.
    const std::filesystem::path path = data_.path() / "recordings" / "recording7.bin";
    EXPECT_EQ(s.client->recordingStatus(7), (RecordingStatus{true, false}));
    EXPECT_EQ(data_.read("recordings/recording7.bin"), std::string(1000, 0x5A));
    EXPECT_NE(log.find("Saved recording 7 (1000 bytes) to " + path.string() + "\n"), std::string::npos);

    // A recording the fake doesn't have comes back as a server error, and the id stays requested.
    s.client->requestRecording(9);
    ASSERT_TRUE(pump({&s}, [&] { return !s.client->serverErrors().empty(); }));
    EXPECT_EQ(s.client->serverErrors().back().text, "Recording not found");
    EXPECT_EQ(s.client->recordingStatus(9), (RecordingStatus{false, true}));
}

// Only a recording the player asked for reaches the disk, and only up to the size cap;
// one over the cap is no longer requested, so it can be asked for again.
TEST_F(LobbyClientTest, RecordingDataIsTakenOnlyWhenRequestedAndWithinTheCap)
{
    start();
    Session s = logIn();
    s.process();
    const Bytes marker = WireWriter(LobbyMessageType::SERVER_ERROR).u8(0).text("marker").bytes();
    // A marker error follows each message, so a new queued error shows that the client has read
    // past it. Ignored recordings change nothing else that can be seen.
    auto deliver = [&](const Bytes& message) {
        const size_t errors = s.client->serverErrors().size();
        server_->sendMessage(0, message);
        server_->sendMessage(0, marker);
        return pump({&s}, [&] { return s.client->serverErrors().size() > errors; });
    };
    auto recording = [](uint16_t id, uint64_t size) {
        return WireWriter(LobbyMessageType::RECORDING_DATA)
            .u16(id)
            .sized(Bytes(static_cast<size_t>(size), 0x5A))
            .bytes();
    };

    // Recording 5 was never requested, so its data is dropped and no file appears.
    ASSERT_TRUE(deliver(recording(5, 10)));
    EXPECT_EQ(s.client->recordingStatus(5), (RecordingStatus{false, false}));
    EXPECT_FALSE(std::filesystem::exists(data_.path() / "recordings" / "recording5.bin"));

    s.client->requestRecording(6);
    // One byte over maxRecordingBytes is dropped and the request is cleared, so the recording can
    // be asked for again.
    ASSERT_TRUE(deliver(recording(6, LobbyClient::maxRecordingBytes + 1)));
    EXPECT_EQ(s.client->recordingStatus(6), (RecordingStatus{false, false}));
    EXPECT_FALSE(std::filesystem::exists(data_.path() / "recordings" / "recording6.bin"));

    s.client->requestRecording(8);
    // A recording of exactly maxRecordingBytes is accepted and written in full.
    ASSERT_TRUE(deliver(recording(8, LobbyClient::maxRecordingBytes)));
    EXPECT_EQ(s.client->recordingStatus(8), (RecordingStatus{true, false}));
    EXPECT_EQ(std::filesystem::file_size(data_.path() / "recordings" / "recording8.bin"),
              LobbyClient::maxRecordingBytes);
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(data_.path() / "recordings"), {}),
              std::vector<std::filesystem::path>{data_.path() / "recordings" / "recording8.bin"});
}

TEST_F(LobbyClientTest, ARecordingThatCannotBeWrittenStaysRequested)
{
    start();
    Session s = logIn();
    s.client->requestRecording(4);
    // Replacing the folder with a plain file makes the write fail. processMessages throws with the
    // path, and the recording stays requested.
    std::filesystem::remove_all(data_.path() / "recordings");
    data_.write("recordings", "not a folder");

    const std::string path = (data_.path() / "recordings" / "recording4.bin").string();
    EXPECT_EQ(failureOf(s, WireWriter(LobbyMessageType::RECORDING_DATA).u16(4).sized({1, 2, 3}).bytes()),
              "Failed to create recording file: " + path);
    EXPECT_EQ(s.client->recordingStatus(4), (RecordingStatus{false, true}));
}

TEST_F(LobbyClientTest, ConstructionFailsWhenTheRecordingsFolderCannotBeMade)
{
    // A file sits where the data folder should be, so the recordings folder cannot be made below
    // it and the constructor throws.
    data_.write("blocked", "a file");
    auto channel = std::make_shared<TCPClient>("127.0.0.1", unusedLocalPort(SOCK_STREAM));
    const std::string error = errorOf([&] { LobbyClient(channel, 0, (data_.path() / "blocked").string()); });
    EXPECT_EQ(error.rfind("LobbyClient constructor: failed to create directory: ", 0), 0u) << error;
}

TEST_F(LobbyClientTest, RescanFindsOnlyWholeRecordingNames)
{
    for (const char* name :
         {"recording3.bin", "recording03.bin", "recording.bin", "recording4.bin.tmp", "recording99999999999.bin",
          "xrecording5.bin", "recording65535.bin", "recording65536.bin", "recording70000.bin"})
        data_.write(std::string("recordings/") + name, "x");
    auto channel = std::make_shared<TCPClient>("127.0.0.1", unusedLocalPort(SOCK_STREAM));
    LobbyClient client(channel, 0, data_.string(), clock_);
    client.rescanRecordings();
    // Only names of the form recording<number>.bin with a number up to 65535 count.
    for (uint16_t id : std::vector<uint16_t>{3, 65535})
        EXPECT_EQ(client.recordingStatus(id), (RecordingStatus{true, false})) << id;
    // Numbers above 65535 are skipped, not wrapped onto other ids.
    for (uint16_t id : std::vector<uint16_t>{0, 4, 5, 70000 - 65536, static_cast<uint16_t>(99999999999 & 0xFFFF)})
        EXPECT_FALSE(client.recordingStatus(id).downloaded) << id;
}

TEST_F(LobbyClientTest, KeepAliveGoesOutAfterFiveSecondsWithoutSending)
{
    start();
    Session s = logIn();
    auto keepAlives = [&] {
        server_->step();
        return server_->countReceived(LobbyMessageType::KEEP_ALIVE);
    };
    testing::internal::CaptureStdout();
    // At 4999 ms since the last send nothing goes out; at 5000 ms one keep-alive does.
    clock_.advance(4999ms);
    s.client->sendKeepAliveIfIdle();
    EXPECT_EQ(keepAlives(), 0u);
    clock_.advance(1ms);
    s.client->sendKeepAliveIfIdle();
    EXPECT_TRUE(pollUntil([&] { return keepAlives() == 1; }));

    // The keep-alive went out at 5000 ms, and changeName at 8000 ms resets the idle time. The
    // checks at 12000 and 12999 ms are 4000 and 4999 ms after it, so they send nothing. The one at
    // 13000 ms sends, and the call right after it sends nothing, since that keep-alive reset the
    // time again. That makes two keep-alives in all.
    clock_.advance(3s);
    s.client->changeName("Zed");
    clock_.advance(4s);
    s.client->sendKeepAliveIfIdle();
    clock_.advance(999ms);
    s.client->sendKeepAliveIfIdle();
    clock_.advance(1ms);
    s.client->sendKeepAliveIfIdle();
    s.client->sendKeepAliveIfIdle();
    // Only CHANGE_NAME printed a line; keep-alives are sent without logging.
    const std::string log = testing::internal::GetCapturedStdout();
    // The stream keeps its order: once a later request is in, so is every keep-alive before it.
    s.client->requestRecording(9);
    EXPECT_TRUE(pollUntil([&] {
        server_->step();
        return server_->countReceived(LobbyMessageType::REQUEST_RECORDING) == 1;
    }));
    EXPECT_EQ(keepAlives(), 2u);
    EXPECT_EQ(log, "Sent CHANGE_NAME message\n");
    // Every keep-alive has an empty body.
    for (const FakeLobbyServer::Received& message : server_->received()) {
        if (message.type == static_cast<uint8_t>(LobbyMessageType::KEEP_ALIVE)) {
            EXPECT_TRUE(message.body.empty());
        }
    }
}

TEST_F(LobbyClientTest, RequestsGoOutWithTheirBodies)
{
    start();
    server_->startThread();
    Session s = logIn();
    const GameResult result{7, {{1}}, 2};
    const Bytes file{0xF1, 0xF2};
    struct Request {
        std::function<void()> send;
        LobbyMessageType type;
        Bytes body;
        const char* log;
    };
    // Bodies are little-endian: room 3 is 03 00, leaving a room and slot -1 are both FF FF, and
    // request 0x1234 is 34 12. A missing game result is eight zero bytes, the same as an empty
    // sized field.
    const std::vector<Request> requests{
        {[&] { s.client->joinRoom(3); },
         LobbyMessageType::MOVE_TO_GAME_ROOM,
         {0x03, 0x00},
         "Sent MOVE_TO_GAME_ROOM message\n"},
        {[&] { s.client->leaveRoom(); },
         LobbyMessageType::MOVE_TO_GAME_ROOM,
         {0xFF, 0xFF},
         "Sent MOVE_TO_GAME_ROOM message\n"},
        {[&] { s.client->moveToSlot(-1); },
         LobbyMessageType::MOVE_TO_SLOT,
         {0xFF, 0xFF},
         "Sent MOVE_TO_SLOT message\n"},
        {[&] { s.client->setReady(true); }, LobbyMessageType::SET_READY_STATE, {1}, "Sent SET_READY_STATE message\n"},
        {[&] { s.client->createGame("Co-op", roomConfig, 1, 4, false, true); }, LobbyMessageType::CREATE_GAME,
         WireWriter().text("Co-op").sized(roomConfig).u16(1).u16(4).u8(0).u8(1).bytes(), "Sent CREATE_GAME message\n"},
        {[&] { s.client->changeName("Ada"); }, LobbyMessageType::CHANGE_NAME, WireWriter().text("Ada").bytes(),
         "Sent CHANGE_NAME message\n"},
        {[&] { s.client->reportGameEnd(std::nullopt); }, LobbyMessageType::GAME_END, Bytes(8, 0),
         "Sent GAME_END message\n"},
        {[&] { s.client->reportGameEnd(result); }, LobbyMessageType::GAME_END,
         WireWriter().sized(encodeGameResult(result)).bytes(), "Sent GAME_END message\n"},
        {[&] { s.client->uploadRecording(file); }, LobbyMessageType::UPLOAD_RECORDING, WireWriter().sized(file).bytes(),
         "Sent UPLOAD_RECORDING message\n"},
        {[&] { s.client->requestRecording(0x1234); },
         LobbyMessageType::REQUEST_RECORDING,
         {0x34, 0x12},
         "Sent REQUEST_RECORDING message\n"},
    };
    for (const Request& request : requests) {
        const size_t before = server_->received().size();
        testing::internal::CaptureStdout();
        request.send();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), request.log);
        ASSERT_TRUE(pollUntil([&] {
            server_->step();
            return server_->received().size() > before;
        }));
        // The first message received after the count taken before sending is the one this request
        // caused. It is copied out before it is checked.
        const FakeLobbyServer::Received received = server_->received()[before];
        EXPECT_EQ(received.type, static_cast<uint8_t>(request.type));
        EXPECT_EQ(received.body, request.body) << request.log;
    }
}

TEST_F(LobbyClientTest, ALostConnectionEndsProcessingAndSending)
{
    start();
    Session s = logIn();
    server_->closeConnection(0);
    std::string error = "no error";
    pollUntil([&] {
        error = errorOf([&] { s.process(); });
        return error != "no error";
    });
    EXPECT_EQ(error, "Disconnected from lobby server");
    // Once disconnected, an explicit send throws with the message type in its text.
    EXPECT_EQ(errorOf([&] { s.client->setReady(false); }), "Failed to send SET_READY_STATE message");
    // Fewer than five seconds have passed, so no keep-alive is attempted and nothing fails. After
    // 5 s one is tried, and it throws.
    EXPECT_EQ(errorOf([&] { s.client->sendKeepAliveIfIdle(); }), "no error");
    clock_.advance(5s);
    EXPECT_EQ(errorOf([&] { s.client->sendKeepAliveIfIdle(); }), "Failed to send KEEP_ALIVE message");
}

}  // namespace
