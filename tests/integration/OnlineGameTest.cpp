/*
 * Integration tests that run whole clients against a fake lobby server and, for multiplayer games,
 * a fake game server, all on loopback. Each Client owns a temporary data directory, a transport, a
 * ScriptedDriver and a main loop; a test queues the driver's steps, then runScripts gives every
 * client frames in turn until all scripts are done. Steps read the app state through IAppState and
 * write what they see into Outcome objects captured by reference, which must outlive the run and
 * are only asserted after it returns. The error tests instead run one client's frames until an
 * exception ends them.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllGames.h"
#include "AppDriver.h"
#include "AppFixture.h"
#include "ConnectToLobbyServer.h"
#include "CredentialsFile.h"
#include "FakeClock.h"
#include "FakeGameServer.h"
#include "FakeLobbyServer.h"
#include "FakeTcpServer.h"
#include "GameBuilders.h"
#include "GameConfig.h"
#include "GameResult.h"
#include "GameTitles.h"
#include "HighScoreStore.h"
#include "IAppState.h"
#include "IGame.h"
#include "IRunningGame.h"
#include "IUI.h"
#include "LobbyState.h"
#include "LoginHash.h"
#include "LoopbackSocket.h"
#include "MainLoopContext.h"
#include "NativeTransportLayer.h"
#include "RatingTable.h"
#include "Recording.h"
#include "TempDir.h"
#include "TestBudget.h"
#include "UnansweredListener.h"
#include "WireWriter.h"
#include "glintmarch/GlintmarchSettings.h"
#include "glintmarch/RunningGlintmarch.h"
#include "skyvanes/RunningSkyvanes.h"
#include "skyvanes/SkyvanesGame.h"
#include "snarvels/RunningSnarvels.h"

namespace {

using Actions = std::vector<UIAction>;
using Condition = std::function<bool(IAppState&)>;

// Message types as raw bytes, so they compare directly with the type of each message the fake
// lobby records in received().
constexpr uint8_t authRequestType = static_cast<uint8_t>(LobbyMessageType::AUTH_REQUEST);
constexpr uint8_t gameEndType = static_cast<uint8_t>(LobbyMessageType::GAME_END);
constexpr uint8_t uploadRecordingType = static_cast<uint8_t>(LobbyMessageType::UPLOAD_RECORDING);
// Each config's frame delay; a game ended by EndGameNowAction at frame F reports F plus this, e.g.
// 150 + 15 = 165.
constexpr uint8_t delayFrames = 15;
// Index into a Glintmarch player's orderCounts() where the count of block orders is kept.
constexpr uint8_t blockActivity = 3;
// Used both as the lobby's first token and as the first participant token of the game server, so
// that the tokens the lobby hands out are the ones the game server seats.
constexpr uint64_t firstGameToken = 0x1000;

// Draws nothing and adds no actions, so every action a client takes comes from its ScriptedDriver.
class SilentUI : public IUI {
public:
    void draw(IAppState&, SDL_Texture*, std::vector<UIAction>&) override {}
};

// Plays a player's part: each step waits for its condition, then gives that frame's
// actions; one step per frame at most.
class ScriptedDriver : public AppDriver {
public:
    // Steps run strictly in the order added: a step's condition is only tested once every earlier
    // step has fired. Returns the driver so that calls chain.
    ScriptedDriver& then(Condition ready, std::function<Actions(IAppState&)> act)
    {
        steps_.push_back({std::move(ready), std::move(act)});
        return *this;
    }
    // The fixed actions are copied into the lambda, so every call returns the same list.
    ScriptedDriver& then(Condition ready, Actions actions)
    {
        return then(std::move(ready), [actions](IAppState&) { return actions; });
    }

    // Called every frame before the steps, for a player's input to the running game.
    ScriptedDriver& everyFrame(std::function<void(IAppState&)> observer)
    {
        // Replaces any earlier observer; a driver holds only one.
        observer_ = std::move(observer);
        return *this;
    }

    void observe(IAppState& app) override
    {
        if (observer_)
            observer_(app);
    }
    // Only the front step is tested, so at most one step fires per call. Its actions replace the
    // vector's contents rather than being appended to them.
    void chooseActions(IAppState& app, std::vector<UIAction>& actions) override
    {
        if (steps_.empty() || !steps_.front().ready(app))
            return;
        actions = steps_.front().act(app);
        steps_.pop_front();
    }
    // True once the last step has fired; a driver given no steps counts as done from the start.
    bool done() const { return steps_.empty(); }
    size_t stepsLeft() const { return steps_.size(); }

private:
    // A condition checked each frame and the action that builds that frame's actions once it
    // holds.
    struct Step {
        Condition ready;
        std::function<Actions(IAppState&)> act;
    };
    std::deque<Step> steps_;
    std::function<void(IAppState&)> observer_;
};

// One client of its own: data directory, transport, script and main loop.
struct Client {
    // On the real clock, with the test budget as its network and login limits.
    Client(const std::shared_ptr<SDL3App>& app, uint16_t lobbyPort)
        : Client(app, lobbyPort, SteadyClock::instance(), budgetConfirmTiming(), budgetTcpTiming())
    {
        // The login silence limit is raised to the test budget, so that a slow run fails on the
        // budget in runScripts rather than on a login timeout.
        context->state().loginSilenceLimit = testBudget;
    }
    // On the given clock, with the client's own network limits.
    Client(const std::shared_ptr<SDL3App>& app, uint16_t lobbyPort, IClock& clock)
        : Client(app, lobbyPort, clock, ConfirmTiming{}, TCPTiming{&clock})
    {
    }
    // All constructors end here. The members are declared so that dir, transport and driver exist
    // before context is created in the body and are destroyed after it, since context is given the
    // directory, a pointer to transport and a pointer to driver.
    Client(const std::shared_ptr<SDL3App>& app, uint16_t lobbyPort, IClock& clock, ConfirmTiming confirmTiming,
           TCPTiming tcpTiming)
        : transport("127.0.0.1", lobbyPort, confirmTiming, tcpTiming)
    {
        // No fonts, an empty random-credentials directory, this client's driver and an unthrottled
        // loop, on the given clock.
        context = MainLoopContext::create(app, nullptr, std::make_unique<SilentUI>(), "127.0.0.1", lobbyPort,
                                          &transport, dir.string(), "", &driver, true, clock);
    }

    TempDir dir;
    NativeTransportLayer transport;
    ScriptedDriver driver;
    // Declared last, so it is destroyed first, while the transport and driver it points to still
    // exist.
    std::unique_ptr<MainLoopContext> context;
};

// Frames of every client in turn until every script is done or the test budget has passed.
bool runScripts(const std::vector<std::unique_ptr<Client>>& clients)
{
    // The deadline is always on the steady clock, even for clients built on a FakeClock.
    const auto deadline = std::chrono::steady_clock::now() + testBudget;
    auto allDone = [&] {
        return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->driver.done(); });
    };
    // One frame for each client per pass, so the clients advance together; a client whose script
    // is done keeps getting frames while others finish, which keeps its connection served.
    while (!allDone() && std::chrono::steady_clock::now() < deadline)
        for (const auto& client : clients)
            client->context->runOneFrame();
    // Checked once more, so a run that hits the deadline returns false and the caller's assertion
    // prints stepsLeft.
    return allDone();
}

Condition always()
{
    return [](IAppState&) { return true; };
}

Condition inMode(AppMode mode)
{
    return [mode](IAppState& app) { return app.mode() == mode; };
}

Condition inLobbyOrRoom()
{
    return [](IAppState& app) { return app.mode() == Lobby || app.mode() == Room; };
}

// Holds only when the game's current frame equals frame exactly, so a step on it fires once, in
// that frame.
Condition atGameFrame(uint32_t frame)
{
    return [frame](IAppState& app) { return app.mode() == OnlineGame && app.currentFrame() == frame; };
}

// A block order right at one of the local player's marchlings, once it would apply.
std::optional<std::string> blockOrderAtOwnMarchling(IAppState& app)
{
    // Returns nothing until the client is in a game, the game is Glintmarch, the local player has
    // a marchling and the game says the order applies. Callers test it in a condition and call it
    // again in the action of the same frame, so both see the same state.
    if (!app.isInGame())
        return std::nullopt;
    auto* game = dynamic_cast<RunningGlintmarch*>(app.runningGame());
    if (!game)
        return std::nullopt;
    // Only the first marchling is used; one at 3,7 gives the order "3,7 block".
    const auto& marchlings = game->players()[app.localPlayerIndex()].marchlings();
    if (marchlings.empty())
        return std::nullopt;
    std::string order = std::to_string(marchlings.front().x) + "," + std::to_string(marchlings.front().y) + " block";
    // The game is asked, through a condition string, whether this order would be accepted now.
    if (!app.evaluateCondition("order_applies " + order))
        return std::nullopt;
    return order;
}

// Requires a running game: the pointer is dereferenced without a check.
std::vector<uint8_t> resultBlob(IAppState& app)
{
    GameResult result;
    app.runningGame()->result(result);
    return encodeGameResult(result);
}

// The block orders every player has left in the local game.
std::vector<int32_t> blockOrdersLeft(IAppState& app)
{
    std::vector<int32_t> left;
    // The cast to a reference throws std::bad_cast if the game is not Glintmarch, so only the
    // Glintmarch tests call this.
    for (const auto& player : dynamic_cast<RunningGlintmarch&>(*app.runningGame()).players())
        left.push_back(player.orderCounts()[blockActivity]);
    return left;
}

// Only the newest record id is looked at: if that record is not completed, the result is empty
// even when an older one is.
std::optional<GameRecord> latestCompletedRecord(IAppState& app)
{
    const std::vector<uint16_t> ids = app.serverGameRecordIds();
    if (ids.empty() || !app.serverGameRecord(ids.back()).completed)
        return std::nullopt;
    return app.serverGameRecord(ids.back());
}

// Requires a login, then returns the lowest index that holds a room.
std::optional<uint16_t> firstRoom(IAppState& app)
{
    if (!app.isLoggedIn())
        return std::nullopt;
    for (size_t i = 0; i < app.lobbyState().rooms.size(); ++i)
        if (app.hasRoom(static_cast<int>(i)))
            return static_cast<uint16_t>(i);
    return std::nullopt;
}

// Alone in a room of its own with that configuration: connects, creates the room,
// declares ready and starts the game.
ScriptedDriver& startAlone(ScriptedDriver& driver, const GameConfig& config)
{
    // Four steps: connect, create a room named "Alone" with the encoded config, declare ready in
    // the room, then start once the room counts as ready.
    return driver.then(always(), {ConnectAction{}})
        .then(inMode(Lobby), {CreateRoomAction{"Alone", encodeGameConfig(config)}})
        .then(inMode(Room), {SetReadyAction{true}})
        .then([](IAppState& a) { return a.isRoomReady(); }, {StartGameAction{}});
}

// Once the recording of recordId is downloaded: leaves the lobby, loads the local
// recordings, replays the only one to its end and keeps the replay's result.
void replayTheDownload(ScriptedDriver& driver, const uint16_t& recordId, std::vector<uint8_t>& replayBlob)
{
    // recordId and replayBlob are taken by reference because an earlier step's action sets
    // recordId while the scripts run; at the time this script is built it is still 0. Both
    // variables must outlive runScripts. The first step waits for the recording's status to report
    // it downloaded, then disconnects.
    driver.then([&recordId](IAppState& a) { return a.recordingStatus(recordId).first; }, {DisconnectAction{}})
        .then(inMode(Offline), {RefreshRecordingsAction{}})
        .then([](IAppState& a) { return a.recordings().size() == 1; }, {ReplayRecordingAction{0}})
        .then([](IAppState& a) { return a.isReplay() && a.isGameOver(); },
              [&replayBlob](IAppState& a) {
                  // Read before returning to the lobby, while the replay's game still exists.
                  replayBlob = resultBlob(a);
                  return Actions{ReturnToLobbyAction{}};
              })
        .then(inMode(Offline), Actions{});
}

// A loopback port that is bound but not listening, so connecting to it is refused.
class RefusingPort {
public:
    uint16_t port() const { return socket_.port(); }

private:
    // A stream socket on loopback, bound as the class comment states; its port is what the client
    // tries to reach.
    LoopbackSocket socket_{SOCK_STREAM};
};

// The error that ends the client's frames, or "" when none came within the test budget.
std::string errorOfFrames(Client& client)
{
    // Frames run until an exception or the deadline, so a client that never fails uses up the
    // whole test budget.
    const auto deadline = std::chrono::steady_clock::now() + testBudget;
    try {
        while (std::chrono::steady_clock::now() < deadline)
            client.context->runOneFrame();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// For the failure message, e.g. "steps left per client: 0 2" when the second client still had two
// steps.
std::string stepsLeft(const std::vector<std::unique_ptr<Client>>& clients)
{
    std::string text = "steps left per client:";
    for (const auto& client : clients)
        text += " " + std::to_string(client->driver.stepsLeft());
    return text;
}

// Without a game server port, as for single-player games; multiplayer tests set gameServerPort
// afterwards.
FakeLobbySettings lobbySettings()
{
    FakeLobbySettings settings;
    settings.loginSalt = loginSalt();
    settings.firstToken = firstGameToken;
    return settings;
}

// A game server for n players that seats each by the token the lobby gave it.
std::unique_ptr<FakeGameServer> startGameServer(int n)
{
    // Tokens run from firstGameToken upwards, e.g. 0x1000 and 0x1001 for two players, matching the
    // lobby's first token.
    FakeGameServerSettings settings;
    for (int i = 0; i < n; ++i)
        settings.participantTokens.push_back(firstGameToken + static_cast<uint64_t>(i));
    settings.numPlayers = n;
    auto server = FakeGameServer::listenOnLoopback(settings);
    server->startThread();
    return server;
}

// Client k of n logs in and meets the others in one room, where it takes the slot and
// declares itself ready; client 0 creates the room and starts the game.
void meetInRoom(
    ScriptedDriver& driver, int k, int n, const GameConfig& config, int16_t slot,
    std::function<void(IAppState&)> onEnteringRoom = [](IAppState&) {})
{
    // Client 0 creates the room; every other client waits until a room is listed and joins the
    // lowest one, which in these tests is the room client 0 made.
    driver.then(always(), {ConnectAction{}});
    if (k == 0)
        driver.then(inMode(Lobby), {CreateRoomAction{"Ledges", encodeGameConfig(config)}});
    else
        driver.then([](IAppState& a) { return a.mode() == Lobby && firstRoom(a).has_value(); },
                    [](IAppState& a) { return Actions{JoinRoomAction{*firstRoom(a)}}; });
    // onEnteringRoom runs once, in the first frame in the room; the move to the slot and the ready
    // flag go out together, in that order.
    driver.then(inMode(Room), [onEnteringRoom, slot](IAppState& a) {
        onEnteringRoom(a);
        return Actions{MoveToSlotAction{slot}, SetReadyAction{true}};
    });
    // Only the host starts, and only once all n members are in and the room is ready.
    if (k == 0)
        driver.then([n](IAppState& a) { return a.roomMemberCount() == n && a.isRoomReady(); }, {StartGameAction{}});
}

// Each test gets a fresh headless app and game registry.
class OnlineGameTest : public ::testing::Test {
protected:
    // A friendly game for n players on "Wrapped Ledges", with marchlings coming quickly.
    GameSettings ledgesSettings() const
    {
        // Starts from Glintmarch's default settings, so any setting not changed here, such as the
        // block order supply, keeps its default.
        GameSettings settings = registry.lookup(glintmarchTitle)->makeDefaultSettings();
        settings.strings[IGame::mapSetting] = "Wrapped Ledges";
        settings.ints[spawnIntervalSetting] = 2;
        return settings;
    }
    GameConfig ledgesConfig(int n) const
    {
        // minPlayers and maxPlayers are both n, so the room holds exactly n players.
        GameConfig config;
        config.gameName = glintmarchTitle;
        config.type = gameTypeFromSettings(ledgesSettings());
        config.delayFrames = delayFrames;
        config.minPlayers = static_cast<uint16_t>(n);
        config.maxPlayers = static_cast<uint16_t>(n);
        return config;
    }

    std::shared_ptr<SDL3App> app = makeHeadlessApp(std::string(BRASSVALE_SOURCE_DIR "/data/"));
    GameRegistry registry = makeGameRegistry();
};

// What a client saw on its way through one online game.
struct Outcome {
    // The lobby id of the client's own player, read on entering the room.
    PlayerId ownId;
    // The team of each player, by player index, as this client's game reports it.
    std::vector<uint16_t> teams;
    uint16_t localIndex = 0;
    // The encoded result, read once the game is over and reported.
    std::vector<uint8_t> blob;
    // Block orders left for each player, as this client's game counts them.
    std::vector<int32_t> blocksLeft;
    std::optional<GameRecord> record;
};

// One parameter set for the lockstep test.
struct RoadCase {
    int players;
    // The game server reports the game started only after the clients have waited.
    bool startLate;
};

// Used by gtest to print the parameter in test output, e.g. "2 players, started late".
void PrintTo(const RoadCase& road, std::ostream* out)
{
    *out << road.players << " players" << (road.startLate ? ", started late" : "");
}

class OnlineRoad : public OnlineGameTest, public ::testing::WithParamInterface<RoadCase> {};

// Only client 0 has stored credentials, for the account "Ada"; the others log in without any and
// must end with a credentials file holding their own id.
TEST_P(OnlineRoad, PlayersMeetInARoomPlayInLockstepAndAgreeOnTheResult)
{
    const int n = GetParam().players;
    auto gameServer = startGameServer(n);
    FakeLobbySettings settings = lobbySettings();
    settings.gameServerPort = gameServer->port();
    // With startLate the fake lobby does not report the game started until the test calls
    // markGameStarted.
    settings.gameStartedAtOnce = !GetParam().startLate;
    FakeLobbyServer lobby(settings);
    const PlayerId accountId{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8};
    const std::vector<uint8_t> secret(16, 0x5C);
    lobby.addAccount(accountId, secret, "Ada");
    lobby.startThread();

    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < n; ++i)
        clients.push_back(std::make_unique<Client>(app, lobby.port()));
    writeCredentialsFile(Credentials{accountId, secret}, (clients[0]->dir.path() / "credentials.bin").string());

    const GameConfig config = ledgesConfig(n);
    const uint32_t endFrame = 150;

    std::vector<Outcome> outcomes(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        ScriptedDriver& driver = clients[static_cast<size_t>(k)]->driver;
        Outcome& out = outcomes[static_cast<size_t>(k)];
        // Slots are reversed: with n = 4, client 0 takes slot 3 and client 3 slot 0; the team
        // check below expects exactly this.
        const auto slot = static_cast<int16_t>(n - 1 - k);
        meetInRoom(driver, k, n, config, slot,
                   [&out](IAppState& a) { out.ownId = a.lobbyState().player(a.ownPlayerId())->id; });
        if (k == 0 && GetParam().startLate) {
            // Until the game server has started the room's game, no client starts its own.
            auto waited = std::make_shared<int>(0);
            // The counter is shared by every copy of the condition. It only counts frames in which
            // the client is in the room and the lobby reports a game running, so the step fires on
            // the 30th such frame and then marks the game started.
            driver.then(
                [waited](IAppState& a) { return a.mode() == Room && a.isServerGameRunning() && ++*waited == 30; },
                [&lobby](IAppState& a) {
                    lobby.markGameStarted(*firstRoom(a));
                    return Actions{};
                });
        }
        // Waits until an order at the local player's marchling applies, records the teams and the
        // local index, then sends that one block order.
        driver.then([](IAppState& a) { return a.mode() == OnlineGame && blockOrderAtOwnMarchling(a).has_value(); },
                    [&out](IAppState& a) {
                        out.teams = a.gameTeams();
                        out.localIndex = a.localPlayerIndex();
                        return Actions{InjectOrderAction{*blockOrderAtOwnMarchling(a)}};
                    });
        // Ends the game at frame 150 on every client.
        driver.then(atGameFrame(endFrame), {EndGameNowAction{}});
        // Once every result is in, the lobby's state clears the running game.
        driver.then([](IAppState& a) { return a.isGameOver() && !a.isServerGameRunning(); },
                    [&out](IAppState& a) {
                        out.blob = resultBlob(a);
                        out.blocksLeft = blockOrdersLeft(a);
                        return Actions{ReturnToLobbyAction{}};
                    });
        // Waits until the completed game is in the client's records after returning.
        driver.then([](IAppState& a) { return inLobbyOrRoom()(a) && latestCompletedRecord(a).has_value(); },
                    [&out](IAppState& a) {
                        out.record = latestCompletedRecord(a);
                        return Actions{};
                    });
    }

    ASSERT_TRUE(runScripts(clients)) << stepsLeft(clients);

    GameResult result;
    ASSERT_TRUE(decodeGameResult(outcomes[0].blob, result));
    // 150 + 15 = 165.
    EXPECT_EQ(result.frame, endFrame + delayFrames);
    EXPECT_EQ(outcomes[0].ownId, accountId);
    // Each player sent one block order, so every client must count the default supply minus one
    // for every player.
    const int32_t blockSupply = ledgesSettings().ints.at(blockOrdersSetting);
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE("client " + std::to_string(k));
        const Outcome& out = outcomes[static_cast<size_t>(k)];
        const Client& client = *clients[static_cast<size_t>(k)];
        EXPECT_EQ(out.blob, outcomes[0].blob);
        EXPECT_EQ(out.teams, outcomes[0].teams);
        ASSERT_LT(out.localIndex, out.teams.size());
        EXPECT_EQ(out.teams[out.localIndex], n - 1 - k);
        // Every player's order reached every client through the game server.
        EXPECT_EQ(out.blocksLeft, std::vector<int32_t>(static_cast<size_t>(n), blockSupply - 1));
        ASSERT_TRUE(out.record);
        // All n players reported the same result, equal to this client's.
        EXPECT_EQ(out.record->reportedResults, std::vector<std::vector<uint8_t>>(static_cast<size_t>(n), out.blob));
        EXPECT_EQ(out.record->gameConfig, encodeGameConfig(config));
        // The account holder's name appears once; the other clients play under names the lobby
        // gave them.
        EXPECT_EQ(std::count(out.record->names.begin(), out.record->names.end(), "Ada"), 1);
        if (k > 0) {
            // Clients without a credentials file at the start must now have one holding the id
            // they played under.
            EXPECT_EQ(readCredentialsFile((client.dir.path() / "credentials.bin").string()).id, out.ownId);
        }
        // After the scripts every client is back in the lobby or a room.
        const AppMode mode = client.context->view().mode();
        EXPECT_TRUE(mode == Lobby || mode == Room) << mode;
    }
    // One GAME_END per player, and no recording upload, which only the single-player tests expect.
    EXPECT_EQ(lobby.countReceived(gameEndType), static_cast<size_t>(n));
    EXPECT_EQ(lobby.countReceived(uploadRecordingType), 0u);
}

// Test names become e.g. "2players" or "2players_startedLate".
INSTANTIATE_TEST_SUITE_P(Rooms, OnlineRoad,
                         ::testing::Values(RoadCase{2, false}, RoadCase{4, false}, RoadCase{2, true}),
                         [](const ::testing::TestParamInfo<RoadCase>& info) {
                             return std::to_string(info.param.players) + "players" +
                                 (info.param.startLate ? "_startedLate" : "");
                         });

// A Skyvanes pilot whose ship first crosses most of the way to the world's centre, which it
// faces at the start: it holds W for the first 61 frames of its game and S for the next
// 64, then no key, so that its ship stops facing the ship across the map. From then on it
// presses L and Space every `period` frames (never when period is 0): it locks onto that
// ship and fires at it.
std::function<void(IAppState&)> approachThenLockAndFireEvery(uint32_t period)
{
    // Frames here are the game's own current frame, which includes the frame delay: W from 0 to
    // 75, S from 76 to 139, no key after that.
    constexpr uint32_t thrustFrames = 61;
    constexpr uint32_t brakeFrames = 64;
    // Shared by the lambda's copies, so a frame in which the observer runs more than once fires at
    // most once.
    auto lastFrame = std::make_shared<std::optional<uint32_t>>();
    return [period, lastFrame](IAppState& app) {
        if (app.mode() != OnlineGame || !app.isInGame())
            return;
        IRunningGame* game = app.runningGame();
        if (!game || game->isFinished())
            return;
        const uint32_t frame = game->currentFrame();
        // 15 + 61 + 64 = 140 is the first frame without thrust or brake.
        if (frame < delayFrames + thrustFrames + brakeFrames) {
            // All keys up except the one chosen, handed to the game with the current tick count.
            std::array<bool, SDL_SCANCODE_COUNT> keys{};
            keys[frame < delayFrames + thrustFrames ? SDL_SCANCODE_W : SDL_SCANCODE_S] = true;
            // The cast to a reference throws if the game is not Skyvanes.
            dynamic_cast<RunningSkyvanes&>(*game).updateWith(keys.data(), SDL_GetTicks());
            return;
        }
        // Firing frames are multiples of the period from 140 on: period 6 first fires at 144,
        // period 9 at 144, period 40 at 160.
        if (period == 0 || frame % period != 0 || *lastFrame == frame)
            return;
        *lastFrame = frame;
        for (SDL_Scancode key : {SDL_SCANCODE_L, SDL_SCANCODE_SPACE}) {
            // A key-down event with only its type and scancode set, one for L and one for Space.
            SDL_Event event{};
            event.type = SDL_EVENT_KEY_DOWN;
            event.key.scancode = key;
            game->handleEvent(event);
        }
    };
}

// One parameter set for the Skyvanes test.
struct SkyvanesRoom {
    int players;
    bool ranked;
};

void PrintTo(const SkyvanesRoom& room, std::ostream* out)
{
    *out << room.players << " players, " << (room.ranked ? "ranked" : "friendly");
}

// A 200 by 150 window for every client of the test.
class SkyvanesOnline : public ::testing::TestWithParam<SkyvanesRoom> {
protected:
    // A small window: every client draws every frame, and these games run for a while.
    std::shared_ptr<SDL3App> app = makeHeadlessApp(std::string(BRASSVALE_SOURCE_DIR "/data/"), 200, 150);
    GameRegistry registry = makeGameRegistry();
};

TEST_P(SkyvanesOnline, PilotsFightToTheEndAndAgreeOnTheResult)
{
    const int n = GetParam().players;
    auto gameServer = startGameServer(n);
    FakeLobbySettings settings = lobbySettings();
    settings.gameServerPort = gameServer->port();
    FakeLobbyServer lobby(settings);
    lobby.startThread();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < n; ++i)
        clients.push_back(std::make_unique<Client>(app, lobby.port()));

    // Used for the friendly settings below.
    const std::shared_ptr<IGame>& skyvanes = registry.lookup(skyvanesTitle);
    GameConfig config;
    config.gameName = skyvanesTitle;
    config.delayFrames = delayFrames;
    // A ranked game uses ranked match 0 and needs exactly n players; a friendly one sets only the
    // maximum and shortens the duration.
    if (GetParam().ranked) {
        config.type = rankedMatch(0);
        config.minPlayers = config.maxPlayers = static_cast<uint16_t>(n);
    } else {
        GameSettings friendly = skyvanes->makeDefaultSettings();
        friendly.ints[SkyvanesGame::durationSetting] = 30;
        config.type = gameTypeFromSettings(friendly);
        config.maxPlayers = static_cast<uint16_t>(n);
    }
    // Two pilots duel at unequal rates of fire. Of four, the pilots in slots 0 and 2 shoot
    // at the ships facing them, which never fire back.
    const std::vector<uint32_t> periods = n == 2 ? std::vector<uint32_t>{6, 40} : std::vector<uint32_t>{6, 0, 9, 0};

    std::vector<Outcome> outcomes(static_cast<size_t>(n));
    std::vector<RankingEntry> ranking;
    for (int k = 0; k < n; ++k) {
        ScriptedDriver& driver = clients[static_cast<size_t>(k)]->driver;
        Outcome& out = outcomes[static_cast<size_t>(k)];
        // Set before the steps, so the pilot's keys reach the game every frame in which it runs.
        driver.everyFrame(approachThenLockAndFireEvery(periods[static_cast<size_t>(k)]));
        // Slots in the order the players joined, so that player i sits in slot i.
        meetInRoom(driver, k, n, config, -1);
        // Waits until the game is over and the lobby has cleared the running game.
        driver.then([](IAppState& a) { return a.isGameOver() && !a.isServerGameRunning(); },
                    [&out](IAppState& a) {
                        out.blob = resultBlob(a);
                        out.teams = a.gameTeams();
                        return Actions{ReturnToLobbyAction{}};
                    });
        driver.then([](IAppState& a) { return inLobbyOrRoom()(a) && latestCompletedRecord(a).has_value(); },
                    [&out, &ranking, k](IAppState& a) {
                        out.record = latestCompletedRecord(a);
                        if (k == 0)
                            ranking = a.skyvanesRatings().ranking(50);
                        return Actions{};
                    });
    }

    ASSERT_TRUE(runScripts(clients)) << stepsLeft(clients);

    GameResult result;
    ASSERT_TRUE(decodeGameResult(outcomes[0].blob, result));
    ASSERT_EQ(result.teamScores.size(), static_cast<size_t>(n));
    // A team survives when the first value of its score is above zero.
    int survivors = 0;
    for (const std::vector<int64_t>& score : result.teamScores)
        survivors += score.at(0) > 0 ? 1 : 0;
    // A duel ends with the last ship with health left, before its time is up; four may
    // also see the time run out.
    if (n == 2) {
        EXPECT_EQ(survivors, 1);
        // The duel must end before frame 1800 + 15 = 1815.
        EXPECT_LT(result.frame, 1800u + delayFrames);
    }
    EXPECT_GE(survivors, 1);
    // At least one survivor and at least one ship lost, for two or four players.
    EXPECT_LT(survivors, n);
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE("client " + std::to_string(k));
        const Outcome& out = outcomes[static_cast<size_t>(k)];
        EXPECT_EQ(out.blob, outcomes[0].blob);
        EXPECT_EQ(out.teams, outcomes[0].teams);
        ASSERT_TRUE(out.record);
        EXPECT_EQ(out.record->reportedResults, std::vector<std::vector<uint8_t>>(static_cast<size_t>(n), out.blob));
        EXPECT_EQ(out.record->gameConfig, encodeGameConfig(config));
    }
    // Player i is on team i, matching the seats taken in joining order.
    for (size_t i = 0; i < outcomes[0].teams.size(); ++i)
        EXPECT_EQ(outcomes[0].teams[i], i);

    if (!GetParam().ranked) {
        // Friendly Skyvanes games count nowhere.
        EXPECT_TRUE(ranking.empty());
        return;
    }
    // Both players of the ranked duel enter the Skyvanes table.
    ASSERT_EQ(ranking.size(), 2u);
    // With two players, the winner is the team whose first score value is above zero.
    const size_t winner = result.teamScores[0].at(0) > 0 ? 0 : 1;
    const std::vector<PlayerId>& ids = outcomes[0].record->ids;
    // The winner leads the ranking, with the expected rating to within 0.01; the loser follows.
    EXPECT_EQ(ranking[0].id, ids.at(winner));
    EXPECT_NEAR(ranking[0].rating, 1662.31, 0.01);
    EXPECT_EQ(ranking[1].id, ids.at(1 - winner));
    EXPECT_NEAR(ranking[1].rating, 1337.69, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Rooms, SkyvanesOnline,
                         ::testing::Values(SkyvanesRoom{2, false}, SkyvanesRoom{4, false}, SkyvanesRoom{2, true}),
                         [](const ::testing::TestParamInfo<SkyvanesRoom>& info) {
                             return std::to_string(info.param.players) + "players_" +
                                 (info.param.ranked ? "ranked" : "friendly");
                         });

// Client 0 hosts and ends the game at frame 150; client 1 leaves at frame 60.
TEST_F(OnlineGameTest, PlayerLeavingBeforeTheEndReportsNoResultAndStaysUntilTheGameIsOver)
{
    auto gameServer = startGameServer(2);
    FakeLobbySettings settings = lobbySettings();
    settings.gameServerPort = gameServer->port();
    FakeLobbyServer lobby(settings);
    lobby.startThread();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 2; ++i)
        clients.push_back(std::make_unique<Client>(app, lobby.port()));

    const GameConfig config = ledgesConfig(2);
    const uint32_t endFrame = 150;
    std::vector<uint8_t> blob;
    std::optional<GameRecord> record;
    meetInRoom(clients[0]->driver, 0, 2, config, -1);
    clients[0]
        ->driver.then(atGameFrame(endFrame), {EndGameNowAction{}})
        .then([](IAppState& a) { return a.isGameOver() && !a.isServerGameRunning(); },
              [&](IAppState& a) {
                  blob = resultBlob(a);
                  return Actions{ReturnToLobbyAction{}};
              })
        .then([](IAppState& a) { return inLobbyOrRoom()(a) && latestCompletedRecord(a).has_value(); },
              [&](IAppState& a) {
                  record = latestCompletedRecord(a);
                  return Actions{};
              });
    meetInRoom(clients[1]->driver, 1, 2, config, -1);
    clients[1]
        ->driver
        .then(atGameFrame(60), {ReturnToLobbyAction{}})
        // The game goes on until the others are done with it.
        .then(atGameFrame(100), Actions{})
        .then(inLobbyOrRoom(), Actions{});

    ASSERT_TRUE(runScripts(clients)) << stepsLeft(clients);

    ASSERT_FALSE(blob.empty());
    ASSERT_TRUE(record);
    // Client 0's result and an empty one for the player who left.
    EXPECT_EQ(record->reportedResults, (std::vector<std::vector<uint8_t>>{blob, {}}));
    // Both clients still sent GAME_END.
    EXPECT_EQ(lobby.countReceived(gameEndType), 2u);
}

TEST_F(OnlineGameTest, SinglePlayerCoopGameUploadsARecordingThatReplaysToTheSameResult)
{
    // No game server: a single-player game runs without one.
    FakeLobbyServer lobby(lobbySettings());
    lobby.startThread();
    std::vector<std::unique_ptr<Client>> clients;
    clients.push_back(std::make_unique<Client>(app, lobby.port()));

    GameConfig config;
    config.gameName = glintmarchTitle;
    config.type = coopChallenge(0);
    config.delayFrames = delayFrames;
    const uint32_t endFrame = 240;

    std::vector<uint8_t> onlineBlob;
    std::vector<uint8_t> replayBlob;
    uint16_t recordId = 0;
    std::vector<HighScoreEntry> challengeScores;
    startAlone(clients[0]->driver, config)
        .then([](IAppState& a) { return a.mode() == OnlineGame && blockOrderAtOwnMarchling(a).has_value(); },
              [](IAppState& a) { return Actions{InjectOrderAction{*blockOrderAtOwnMarchling(a)}}; })
        .then(atGameFrame(endFrame), {EndGameNowAction{}})
        .then([](IAppState& a) { return a.isGameOver() && !a.isServerGameRunning(); },
              [&](IAppState& a) {
                  onlineBlob = resultBlob(a);
                  return Actions{ReturnToLobbyAction{}};
              })
        .then([](IAppState& a) { return inLobbyOrRoom()(a) && latestCompletedRecord(a).has_value(); },
              [&](IAppState& a) {
                  // Sets the id that replayTheDownload reads through its reference.
                  recordId = a.serverGameRecordIds().back();
                  // The first high-score list, read right after the game completed.
                  challengeScores = a.glintmarchHighScores().lists().at(0);
                  return Actions{RequestRecordingAction{recordId}};
              });
    replayTheDownload(clients[0]->driver, recordId, replayBlob);

    ASSERT_TRUE(runScripts(clients)) << stepsLeft(clients);

    std::vector<uint8_t> sent;
    // Only uploads and game ends are kept, in the order the lobby received them.
    for (const FakeLobbyServer::Received& message : lobby.received())
        if (message.type == uploadRecordingType || message.type == gameEndType)
            sent.push_back(message.type);
    // The recording is uploaded before the game end is sent.
    EXPECT_EQ(sent, (std::vector<uint8_t>{uploadRecordingType, gameEndType}));

    GameResult result;
    ASSERT_TRUE(decodeGameResult(onlineBlob, result));
    EXPECT_EQ(result.frame, endFrame + delayFrames);
    EXPECT_EQ(replayBlob, onlineBlob);
    // The completed game counts in its challenge's high scores.
    EXPECT_EQ(challengeScores, (std::vector<HighScoreEntry>{{result.teamScores.at(0), recordId}}));

    const std::vector<std::vector<uint8_t>> uploads = lobby.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    // The downloaded file, read back from the client's recordings directory, must equal the upload
    // byte for byte.
    const std::string saved = clients[0]->dir.read("recordings/recording" + std::to_string(recordId) + ".bin");
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), uploads[0]);
    const std::vector<GameRecord> records = lobby.records();
    ASSERT_EQ(records.size(), 1u);
    // The lobby keeps one record, with the one reported result.
    EXPECT_EQ(records[0].reportedResults, std::vector<std::vector<uint8_t>>{onlineBlob});
}

TEST_F(OnlineGameTest, GuestCredentialsFromTheFirstLoginLogInTheNextConnect)
{
    FakeLobbySettings settings = lobbySettings();
    // A fixed nonce, so the expected login hash can be computed below.
    settings.nonce = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    FakeLobbyServer lobby(settings);
    lobby.startThread();
    std::vector<std::unique_ptr<Client>> clients;
    clients.push_back(std::make_unique<Client>(app, lobby.port()));

    std::vector<PlayerId> loggedInAs;
    // Keeps the id the client is logged in as, then disconnects.
    auto rememberLogin = [&](IAppState& a) {
        loggedInAs.push_back(a.lobbyState().player(a.ownPlayerId())->id);
        return Actions{DisconnectAction{}};
    };
    // Waits for the login and for the own player's name to be known.
    auto loggedInWithName = [](IAppState& a) {
        return a.isLoggedIn() && a.lobbyState().player(a.ownPlayerId()) &&
            !a.knownPlayers().name(a.lobbyState().player(a.ownPlayerId())->id).empty();
    };
    clients[0]
        ->driver.then(always(), {ConnectAction{}})
        .then(loggedInWithName, rememberLogin)
        .then(inMode(Offline), {ConnectAction{}})
        .then(loggedInWithName, rememberLogin)
        .then(inMode(Offline), Actions{});

    // Standard output is captured to count the client's shutdown messages.
    testing::internal::CaptureStdout();
    const bool done = runScripts(clients);
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done) << stepsLeft(clients);

    ASSERT_EQ(loggedInAs.size(), 2u);
    EXPECT_EQ(loggedInAs[1], loggedInAs[0]);
    const Credentials stored = readCredentialsFile((clients[0]->dir.path() / "credentials.bin").string());
    EXPECT_EQ(stored.id, loggedInAs[0]);
    // The secret the client stored is the one the lobby gave the guest account.
    ASSERT_EQ(lobby.guestSecret(stored.id), stored.secret);

    std::vector<std::vector<uint8_t>> authRequests;
    for (const FakeLobbyServer::Received& message : lobby.received())
        if (message.type == authRequestType)
            authRequests.push_back(message.body);
    ASSERT_EQ(authRequests.size(), 2u);
    EXPECT_EQ(authRequests[0], std::vector<uint8_t>(8, 0));
    // The second login sends the stored id and the hash of the stored secret salted with the
    // lobby's nonce.
    EXPECT_EQ(authRequests[1],
              WireWriter().sized(stored.id).u64(saltedLoginHash(settings.nonce, stored.secret)).bytes());

    size_t shutdowns = 0;
    // Each match is searched for again from one character further on, so every occurrence counts
    // once.
    for (size_t at = output.find("Client shutdown complete\n"); at != std::string::npos;
         at = output.find("Client shutdown complete\n", at + 1))
        ++shutdowns;
    // One shutdown per disconnect.
    EXPECT_EQ(shutdowns, 2u);
}

TEST_F(OnlineGameTest, NoServerListeningEndsTheFrameWithAConnectError)
{
    RefusingPort refusing;
    Client client(app, refusing.port());
    client.driver.then(always(), {ConnectAction{}});
    const std::string error = errorOfFrames(client);
    const std::string expected = "Failed to connect to server";
    // Either the bare message or the message followed by " (" and a detail; rfind at position 0
    // tests for a prefix.
    EXPECT_TRUE(error == expected || error.rfind(expected + " (", 0) == 0) << error;
}

// Neither a connect that never completes nor a lobby that accepts and then says nothing
// may leave the client connecting for ever, where the main menu takes no action.
TEST_F(OnlineGameTest, AConnectThatNeverCompletesFailsOnceItsLimitHasPassed)
{
    // On a FakeClock, so the connect limit passes by advancing the clock rather than by waiting.
    UnansweredListener unanswered;
    FakeClock clock;
    Client client(app, unanswered.port(), clock);
    client.driver.then(always(), {ConnectAction{}});
    // Frames for the connect to begin before the clock moves.
    for (int frame = 0; frame < 10; ++frame)
        client.context->runOneFrame();
    // Advanced by the default connect limit, the one the client built on this clock uses.
    clock.advance(TCPTiming{}.connectLimit);
    testing::internal::CaptureStderr();
    EXPECT_EQ(errorOfFrames(client), "Failed to connect to server");
    // The reason is printed to standard error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Connection failed: timed out\n");
}

TEST_F(OnlineGameTest, ALobbyThatSaysNothingEndsTheLoginOnceItsLimitHasPassed)
{
    FakeTcpServer silent;
    FakeClock clock;
    Client client(app, silent.port(), clock);
    client.driver.then(always(), {ConnectAction{}});
    client.context->runOneFrame();
    // The server accepts but never answers.
    ASSERT_TRUE(silent.accept());
    size_t versionBytes = 0;
    // The client sends 9 bytes first; each frame, the loop reads whatever of the rest arrived
    // within 10 ms.
    ASSERT_TRUE(pollUntil([&] {
        client.context->runOneFrame();
        versionBytes += silent.receive(9 - versionBytes, std::chrono::milliseconds(10)).size();
        return versionBytes == 9;
    }));
    // Frames after the bytes were sent, before the clock moves.
    for (int frame = 0; frame < 10; ++frame)
        client.context->runOneFrame();
    // Advanced past the default silence limit, which this client keeps since it is built on the
    // given clock.
    clock.advance(ConnectToLobbyServer::defaultSilenceLimit);
    testing::internal::CaptureStderr();
    EXPECT_EQ(errorOfFrames(client), "Lost connection before completion of version exchange and authorisation");
    // Standard error is captured only to keep it out of the test output.
    testing::internal::GetCapturedStderr();
}

TEST_F(OnlineGameTest, ServerClosingDuringTheHandshakeEndsTheFrameWithALostConnection)
{
    // A fresh lobby and client for each fault: closing right after the version, and closing inside
    // the connection response.
    for (HandshakeFault fault : {HandshakeFault::CloseAfterVersion, HandshakeFault::CloseInsideConnectionResponse}) {
        SCOPED_TRACE(static_cast<int>(fault));
        FakeLobbySettings settings = lobbySettings();
        settings.fault = fault;
        FakeLobbyServer lobby(settings);
        lobby.startThread();
        Client client(app, lobby.port());
        client.driver.then(always(), {ConnectAction{}});
        EXPECT_EQ(errorOfFrames(client), "Lost connection before completion of version exchange and authorisation");
    }
}

}  // namespace

namespace {

// Steers the local snarvel with the left button held at a pointer position of its own;
// done every frame, since the main loop hands the game every SDL event with the real
// pointer. True once the game has reached the frame.
Condition steerUntilFrame(uint32_t frame, float pointerX, float pointerY)
{
    // A condition with a side effect: each time the driver tests it, a left-button press at the
    // given position is sent, so the snarvel is steered in every frame until the step fires.
    return [=](IAppState& a) {
        if (a.mode() != OnlineGame || !a.isInGame())
            return false;
        auto* game = dynamic_cast<RunningSnarvels*>(a.runningGame());
        if (!game)
            return false;
        SDL_Event press{};
        press.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
        press.button.button = SDL_BUTTON_LEFT;
        game->handleEventAt(press, pointerX, pointerY, /*pointerInside=*/true);
        // True only when the game's current frame equals frame exactly.
        return a.currentFrame() == frame;
    };
}

// minPlayers and maxPlayers are both the player count.
GameConfig snarvelsConfig(GameType type, int players)
{
    GameConfig config;
    config.gameName = snarvelsTitle;
    config.type = std::move(type);
    config.delayFrames = delayFrames;
    config.minPlayers = static_cast<uint16_t>(players);
    config.maxPlayers = static_cast<uint16_t>(players);
    return config;
}

struct SnarvelsRoadCase {
    // The test name, with spaces turned into underscores.
    const char* name;
    int players;
    // Ranked match index, or none for a friendly game with the default settings.
    std::optional<int32_t> rankedMatch;
};

class SnarvelsRoad : public OnlineGameTest, public ::testing::WithParamInterface<SnarvelsRoadCase> {};

TEST_P(SnarvelsRoad, PlayersSteerInLockstepAndTheCompletedGameIsRated)
{
    const int n = GetParam().players;
    auto gameServer = startGameServer(n);
    FakeLobbySettings settings = lobbySettings();
    settings.gameServerPort = gameServer->port();
    FakeLobbyServer lobby(settings);
    lobby.startThread();

    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < n; ++i)
        clients.push_back(std::make_unique<Client>(app, lobby.port()));

    // Ranked when a match index is given, otherwise friendly with default Snarvels settings.
    const GameType type = GetParam().rankedMatch
        ? rankedMatch(*GetParam().rankedMatch)
        : gameTypeFromSettings(registry.lookup(snarvelsTitle)->makeDefaultSettings());
    const GameConfig config = snarvelsConfig(type, n);
    const uint32_t endFrame = 240;

    struct SnarvelsOutcome {
        std::vector<uint8_t> blob;
        std::optional<GameRecord> record;
        size_t rated = 0;
        size_t otherRated = 0;
        size_t highScores = 0;
    };
    std::vector<SnarvelsOutcome> outcomes(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        ScriptedDriver& driver = clients[static_cast<size_t>(k)]->driver;
        SnarvelsOutcome& out = outcomes[static_cast<size_t>(k)];
        const bool ranked = GetParam().rankedMatch.has_value();
        // Client k takes slot k.
        meetInRoom(driver, k, n, config, static_cast<int16_t>(k));
        // Each client steers at its own position: client 0 at 100,400, client 1 at 240,310, client
        // 2 at 380,220, client 3 at 520,130.
        driver.then(steerUntilFrame(endFrame, 100.0f + 140.0f * static_cast<float>(k), 400.0f - 90.0f * k),
                    {EndGameNowAction{}});
        driver.then([](IAppState& a) { return a.isGameOver() && !a.isServerGameRunning(); },
                    [&out](IAppState& a) {
                        out.blob = resultBlob(a);
                        return Actions{ReturnToLobbyAction{}};
                    });
        driver.then([](IAppState& a) { return inLobbyOrRoom()(a) && latestCompletedRecord(a).has_value(); },
                    [&out, ranked](IAppState& a) {
                        out.record = latestCompletedRecord(a);
                        // For a ranked case the players are counted in the table from
                        // skyvanesRatings, for a friendly one in snarvelsRatings; the other table
                        // is read into otherRated, which must stay empty.
                        out.rated = (ranked ? a.skyvanesRatings() : a.snarvelsRatings()).ranking(99).size();
                        out.otherRated = (ranked ? a.snarvelsRatings() : a.skyvanesRatings()).ranking(99).size();
                        // The first Snarvels high-score list must stay empty after a multiplayer
                        // game.
                        out.highScores = a.snarvelsHighScores().lists().at(0).size();
                        return Actions{};
                    });
    }

    ASSERT_TRUE(runScripts(clients)) << stepsLeft(clients);

    GameResult result;
    ASSERT_TRUE(decodeGameResult(outcomes[0].blob, result));
    EXPECT_EQ(result.frame, endFrame + delayFrames);
    EXPECT_EQ(result.teamScores.size(), static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE("client " + std::to_string(k));
        const SnarvelsOutcome& out = outcomes[static_cast<size_t>(k)];
        EXPECT_EQ(out.blob, outcomes[0].blob);
        ASSERT_TRUE(out.record);
        EXPECT_EQ(out.record->reportedResults, std::vector<std::vector<uint8_t>>(static_cast<size_t>(n), out.blob));
        EXPECT_EQ(out.rated, static_cast<size_t>(n));
        EXPECT_EQ(out.otherRated, 0u);
        EXPECT_EQ(out.highScores, 0u);
    }
    EXPECT_EQ(lobby.countReceived(gameEndType), static_cast<size_t>(n));
}

// Names such as "ranked_pair".
INSTANTIATE_TEST_SUITE_P(Rooms, SnarvelsRoad,
                         ::testing::Values(SnarvelsRoadCase{"friendly pair", 2, std::nullopt},
                                           SnarvelsRoadCase{"friendly four", 4, std::nullopt},
                                           SnarvelsRoadCase{"ranked pair", 2, 0},
                                           SnarvelsRoadCase{"ranked four", 4, 1}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Alone with the default settings: the game goes to the high scores, its recording to
// the server, and the downloaded recording replays to the same result; with one byte of
// its reported checksum flipped the replay fails at its end.
TEST_F(OnlineGameTest, SinglePlayerSnarvelsGameCountsAsAHighScoreAndItsRecordingVerifies)
{
    FakeLobbyServer lobby(lobbySettings());
    lobby.startThread();
    std::vector<std::unique_ptr<Client>> clients;
    clients.push_back(std::make_unique<Client>(app, lobby.port()));

    // A single player: the room needs exactly one.
    const GameConfig config =
        snarvelsConfig(gameTypeFromSettings(registry.lookup(snarvelsTitle)->makeDefaultSettings()), 1);
    const uint32_t endFrame = 300;

    std::vector<uint8_t> onlineBlob;
    std::vector<uint8_t> replayBlob;
    uint16_t recordId = 0;
    std::vector<HighScoreEntry> highScores;
    startAlone(clients[0]->driver, config)
        .then(steerUntilFrame(endFrame, 80.0f, 420.0f), {EndGameNowAction{}})
        .then([](IAppState& a) { return a.isGameOver() && !a.isServerGameRunning(); },
              [&](IAppState& a) {
                  onlineBlob = resultBlob(a);
                  return Actions{ReturnToLobbyAction{}};
              })
        .then([](IAppState& a) { return inLobbyOrRoom()(a) && latestCompletedRecord(a).has_value(); },
              [&](IAppState& a) {
                  recordId = static_cast<uint16_t>(a.serverGameRecordIds().back());
                  // The first high-score list, read right after the game completed.
                  highScores = a.snarvelsHighScores().lists().at(0);
                  return Actions{RequestRecordingAction{recordId}};
              });
    replayTheDownload(clients[0]->driver, recordId, replayBlob);

    ASSERT_TRUE(runScripts(clients)) << stepsLeft(clients);

    GameResult result;
    ASSERT_TRUE(decodeGameResult(onlineBlob, result));
    EXPECT_EQ(result.frame, endFrame + delayFrames);
    EXPECT_EQ(replayBlob, onlineBlob);
    EXPECT_EQ(highScores, (std::vector<HighScoreEntry>{{result.teamScores.at(0), recordId}}));

    const std::filesystem::path file =
        clients[0]->dir.path() / "recordings" / ("recording" + std::to_string(recordId) + ".bin");
    const Recording recorded = loadRecording(file);
    size_t steeringFrames = 0;
    // Frames whose orders for player 0 are 8 long count as steered; more than 200 of them are
    // expected.
    for (int frame = 0; frame < static_cast<int>(recorded.chunks().size()); ++frame)
        steeringFrames += recorded.playerOrders(frame, 0).size() == 8 ? 1 : 0;
    EXPECT_GT(steeringFrames, 200u);

    std::vector<uint8_t> flipped = onlineBlob;
    // XOR with 0xFF changes every bit of the byte three from the end, so the reported result
    // differs from the real one.
    flipped[flipped.size() - 3] ^= 0xFF;
    GameRecord tampered = recorded.info();
    tampered.reportedResults = {flipped};
    // Same chunks, same record except for the tampered result, written over the downloaded file.
    const Recording withFlippedChecksum(
        std::vector<PackedFrameOrders>(recorded.chunks().begin(), recorded.chunks().end()), tampered);
    const std::vector<uint8_t> bytes = withFlippedChecksum.serialize();
    clients[0]->dir.write("recordings/recording" + std::to_string(recordId) + ".bin",
                          std::string(bytes.begin(), bytes.end()));
    // Steps added after the first run ended; the next frames carry them out from the offline state
    // the script left.
    clients[0]
        ->driver.then(inMode(Offline), {RefreshRecordingsAction{}})
        .then([](IAppState& a) { return a.recordings().size() == 1; }, {ReplayRecordingAction{0}})
        .then([](IAppState& a) { return a.isReplay() && a.isGameOver(); }, {ReturnToLobbyAction{}});
    // The mismatch is thrown as a std::runtime_error once the replay reaches its end.
    EXPECT_EQ(errorOfFrames(*clients[0]), "Result does not match expected result.");
}

}  // namespace
