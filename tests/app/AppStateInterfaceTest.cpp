/*
 * Drives whole clients against a fake lobby server and checks what the IAppState view reports.
 * Each Client owns a temporary data directory, a native transport to the lobby's port, and a main
 * loop whose driver hands over queued actions. runUntil interleaves lobby steps with client frames
 * until a condition holds or the test budget runs out. The tests cover the main menu, a session
 * from connecting to a ready two-member room, record id numbering, offline runs and the
 * credentials file check.
 */
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllGames.h"
#include "AppFixture.h"
#include "FakeLobbyServer.h"
#include "FrameLogFakes.h"
#include "GameConfig.h"
#include "GameTitles.h"
#include "LobbySession.h"
#include "LobbyState.h"
#include "LoginHash.h"
#include "MainLoopContext.h"
#include "NativeTransportLayer.h"
#include "OfflineRun.h"
#include "StartRecords.h"
#include "TempDir.h"
#include "TestBudget.h"

namespace {

// One client: its own data directory and transport, a main loop whose user interface draws
// nothing, and a driver that hands the main loop the actions a test gives it.
struct Client {
    // The tests that never connect pass lobbyPort 0.
    Client(const std::shared_ptr<SDL3App>& app, uint16_t lobbyPort)
        : transport("127.0.0.1", lobbyPort, budgetConfirmTiming(), budgetTcpTiming())
    {
        context = MainLoopContext::create(app, nullptr, std::make_unique<LoggingUI>(log), "127.0.0.1", lobbyPort,
                                          &transport, dir.string(), "", &driver, /*unthrottled=*/true);
        // The login silence limit is set to the same span that runUntil waits.
        context->state().loginSilenceLimit = testBudget;
    }

    IAppState& view() { return context->view(); }
    // This assigns rather than appends, so a second call before the driver hands the actions over
    // keeps only the later list.
    void act(std::vector<UIAction> actions) { driver.next = std::move(actions); }

    TempDir dir;
    NativeTransportLayer transport;
    CallLog log;
    LoggingDriver driver{log};
    // Declared last, the context is built after, and destroyed before, the directory, transport,
    // log and driver it is given.
    std::unique_ptr<MainLoopContext> context;
};

// Frames of every client in turn, the lobby stepped before each, until done holds; false
// when the test budget ran out first.
bool runUntil(FakeLobbyServer& lobby, const std::vector<Client*>& clients, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + testBudget;
    // done is checked before each round, so a condition that already holds runs no frames.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        for (Client* client : clients) {
            // The lobby is stepped before every client frame, so with two clients it steps twice
            // per round.
            lobby.step();
            client->context->runOneFrame();
        }
    }
    return true;
}

FakeLobbySettings lobbySettings()
{
    FakeLobbySettings settings;
    settings.loginSalt = loginSalt();
    return settings;
}

// A friendly Glintmarch room for up to two players.
std::vector<uint8_t> twoPlayerRoom()
{
    GameConfig config;
    // The room's game type comes from Glintmarch's default settings.
    config.type = gameTypeFromSettings(makeGameRegistry().lookup(glintmarchTitle)->makeDefaultSettings());
    config.maxPlayers = 2;
    return encodeGameConfig(config);
}

// What the view says about the session and the own room.
struct SessionView {
    AppMode mode;
    bool loggedIn;
    bool inRoom;
    bool roomReady;
    int roomMembers;

    // Defaulted equality lets the whole list of noted views be compared at once.
    bool operator==(const SessionView&) const = default;
};

// gtest finds PrintTo by argument-dependent lookup and uses it to show views in failure messages.
void PrintTo(const SessionView& v, std::ostream* out)
{
    *out << "mode " << v.mode << ", logged in " << v.loggedIn << ", in room " << v.inRoom << ", room ready "
         << v.roomReady << ", members " << v.roomMembers;
}

SessionView sessionView(IAppState& view)
{
    return {view.mode(), view.isLoggedIn(), view.isInRoom(), view.isRoomReady(), view.roomMemberCount()};
}

class AppStateInterfaceTest : public ::testing::Test {
protected:
    TestDataFolder data_;
    // data_ is declared first so that it exists when makeHeadlessApp receives it.
    std::shared_ptr<SDL3App> app_ = makeHeadlessApp(data_);
};

TEST_F(AppStateInterfaceTest, TheMainMenuHasOnePlayerAndNoFrame)
{
    Client client(app_, 0);
    IAppState& view = client.view();
    EXPECT_EQ(view.mode(), Offline);
    EXPECT_EQ(view.gamePlayerNames(), std::vector<std::string>{"Player"});
    // No frame has run yet, so the frame counter is 0.
    EXPECT_EQ(view.currentFrame(), 0u);
    EXPECT_FALSE(view.isLoggedIn());
    EXPECT_FALSE(view.isInGame());
    EXPECT_FALSE(view.isServerGameRunning());
    EXPECT_FALSE(view.hasRoom(0));
}

// One player connects, logs in, opens a room and declares ready; a second joins it and
// declares ready later. Each state as the first player's view tells it.
TEST_F(AppStateInterfaceTest, ModeAndRoomFollowTheSessionFromConnectingToAReadyRoom)
{
    FakeLobbyServer lobby(lobbySettings());
    Client ann(app_, lobby.port());
    Client bo(app_, lobby.port());
    std::vector<std::pair<std::string, SessionView>> seen;
    auto note = [&](const std::string& state) { seen.emplace_back(state, sessionView(ann.view())); };
    auto connectStage = [&] {
        const LobbySession* session = ann.context->state().lobbySession.get();
        // -1 stands for no session, or a session with no connect state yet.
        return session && session->connectState ? session->connectState->stage : -1;
    };

    note("main menu");
    ann.act({ConnectAction{}});
    // One frame is enough for the connect action to reach stage 0.
    ann.context->runOneFrame();
    ASSERT_EQ(connectStage(), 0);
    note("connecting");
    // With no clients, runUntil steps neither the lobby nor a client; done itself runs ann's
    // frames, so the lobby is not stepped while waiting for stage 1.
    ASSERT_TRUE(runUntil(lobby, {}, [&] {
        ann.context->runOneFrame();
        return connectStage() == 1;
    }));
    note("logging in");
    ASSERT_TRUE(runUntil(lobby, {&ann}, [&] { return ann.view().mode() == Lobby; }));
    note("lobby");
    // In the lobby before ann creates a room, hasRoom is false for both -1 and 0.
    EXPECT_FALSE(ann.view().hasRoom(-1));
    EXPECT_FALSE(ann.view().hasRoom(0));

    ann.act({CreateRoomAction{"Two of us", twoPlayerRoom()}});
    ASSERT_TRUE(runUntil(lobby, {&ann}, [&] { return ann.view().mode() == Room; }));
    note("alone in the room, not ready");
    const auto roomCount = static_cast<int>(ann.view().lobbyState().rooms.size());
    EXPECT_TRUE(ann.view().hasRoom(0));
    EXPECT_FALSE(ann.view().hasRoom(-1));
    // An index equal to the room count is out of range.
    EXPECT_FALSE(ann.view().hasRoom(roomCount));

    ann.act({SetReadyAction{true}});
    ASSERT_TRUE(runUntil(lobby, {&ann}, [&] { return ann.view().isRoomReady(); }));
    note("alone in the room, ready");

    bo.act({ConnectAction{}});
    // bo joins only after it sees room 0, the index that JoinRoomAction is given.
    ASSERT_TRUE(runUntil(lobby, {&ann, &bo}, [&] { return bo.view().mode() == Lobby && bo.view().hasRoom(0); }));
    bo.act({JoinRoomAction{0}});
    ASSERT_TRUE(runUntil(lobby, {&ann, &bo}, [&] { return ann.view().roomMemberCount() == 2; }));
    note("the other member not ready");
    bo.act({SetReadyAction{true}});
    // isRoomReady turns false when bo joins unready, and true again only once bo is ready too.
    ASSERT_TRUE(runUntil(lobby, {&ann, &bo}, [&] { return ann.view().isRoomReady(); }));
    note("every member ready");

    // Connecting and logging in still report Offline and not logged in; the session shows only
    // from the lobby on.
    const std::vector<std::pair<std::string, SessionView>> expected = {
        {"main menu", {Offline, false, false, false, 0}},
        {"connecting", {Offline, false, false, false, 0}},
        {"logging in", {Offline, false, false, false, 0}},
        {"lobby", {Lobby, true, false, false, 0}},
        {"alone in the room, not ready", {Room, true, true, false, 1}},
        {"alone in the room, ready", {Room, true, true, true, 1}},
        {"the other member not ready", {Room, true, true, false, 2}},
        {"every member ready", {Room, true, true, true, 2}},
    };
    EXPECT_EQ(seen, expected);
}

// Record ids count on from the lobby's first result index in 16 bits.
TEST_F(AppStateInterfaceTest, ServerRecordsAreNumberedFromTheFirstResultIndex)
{
    struct Case {
        uint32_t firstResultIndex;
        std::vector<uint16_t> ids;
    };
    // The second case shows the ids wrapping from 65535 to 0.
    for (const Case& c : {Case{40, {40, 41, 42}}, Case{65534, {65534, 65535, 0}}}) {
        SCOPED_TRACE(c.firstResultIndex);
        FakeLobbySettings settings = lobbySettings();
        settings.firstResultIndex = c.firstResultIndex;
        FakeLobbyServer lobby(settings);
        for (const char* name : {"first", "second", "third"})
            lobby.addGameRecord(GameRecord{{}, false, 0, {{1}}, {name}, {0}, {{}}});
        Client client(app_, lobby.port());
        client.act({ConnectAction{}});
        ASSERT_TRUE(runUntil(lobby, {&client}, [&] {
            // Waits until the view lists all three record ids, not just until login.
            return client.view().isLoggedIn() && client.view().serverGameRecordIds().size() == 3;
        }));
        EXPECT_EQ(client.view().serverGameRecordIds(), c.ids);
        // A lookup by id finds the matching record, including the wrapped id 0 for the third
        // record in the second case.
        EXPECT_EQ(client.view().serverGameRecord(c.ids[1]).names, std::vector<std::string>{"second"});
        EXPECT_EQ(client.view().serverGameRecord(c.ids[2]).names, std::vector<std::string>{"third"});
    }
}

// An offline run is a game of one player who is never disconnected.
TEST_F(AppStateInterfaceTest, OfflineRunsAreGamesOfOneConnectedPlayer)
{
    struct Case {
        bool replay;
        AppMode mode;
        bool offlineGame;
    };
    // A tutorial run reports OfflineGame and counts as an offline game; a replay reports Replay
    // and does not.
    for (const Case& c : {Case{false, OfflineGame, true}, Case{true, Replay, false}}) {
        SCOPED_TRACE(c.replay ? "replay" : "tutorial");
        Client client(app_, 0);
        CallLog log;
        auto run = std::make_unique<OfflineRun>();
        run->game = std::make_unique<LoggingRunningGame>(makeStart(GameSettings{}, 0, {0}, 2), log);
        run->playerSlots = {0};
        run->orderSource = std::make_unique<LoggingOrderSource>(log);
        // Setting replayCheck or tutorialIndex is the only thing the two cases differ in.
        if (c.replay)
            run->replayCheck = std::make_unique<ReplayCheck>();
        else
            run->tutorialIndex = std::make_unique<uint16_t>(0);
        // The run is installed straight into the state, with no action from the driver.
        client.context->state().offlineRun = std::move(run);
        client.context->runOneFrame();

        IAppState& view = client.view();
        EXPECT_EQ(view.mode(), c.mode);
        EXPECT_TRUE(view.isInGame());
        EXPECT_EQ(view.isReplay(), c.replay);
        EXPECT_EQ(view.isOfflineGame(), c.offlineGame);
        EXPECT_FALSE(view.isLoggedIn());
        EXPECT_EQ(view.disconnectedPlayers(), std::vector<bool>{false});
        EXPECT_FALSE(view.isLocalPlayerDisconnected());
        EXPECT_EQ(view.gamePlayerNames(), std::vector<std::string>{"Player"});
        // The single frame run above advances the game to frame 1.
        EXPECT_EQ(view.currentFrame(), 1u);
    }
}

// Any entry of that name counts, even one the credentials reader would refuse.
TEST_F(AppStateInterfaceTest, CredentialsFileExistsForAnyEntryOfItsName)
{
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> make;
        bool exists;
    };
    // The file case holds text that is not credentials; the folder case is a directory with the
    // credentials file's name.
    const Case cases[] = {
        {"nothing", [](const TempDir&) {}, false},
        {"a file", [](const TempDir& dir) { dir.write("credentials.bin", "not credentials"); }, true},
        {"a folder", [](const TempDir& dir) { std::filesystem::create_directory(dir.path() / "credentials.bin"); },
         true},
    };
    for (const Case& c : cases) {
        Client client(app_, 0);
        // make runs after the Client exists, so its data directory is already there.
        c.make(client.dir);
        EXPECT_EQ(client.view().credentialsFileExists(), c.exists) << c.name;
        // None of these entries reads back as credentials, even where the entry exists.
        EXPECT_FALSE(client.view().readCredentialsFile().has_value()) << c.name;
    }
}

}  // namespace
