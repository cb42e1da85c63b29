#include <algorithm>
#include <cfloat>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "AllGames.h"
#include "AppFixture.h"
#include "CredentialsFile.h"
#include "FakeGameServer.h"
#include "FakeLobbyServer.h"
#include "Fonts.h"
#include "GameConfig.h"
#include "GameRecord.h"
#include "GameResult.h"
#include "GameTitles.h"
#include "IAppState.h"
#include "IGame.h"
#include "IRunningGame.h"
#include "ImGuiTestFrame.h"
#include "LobbyMessages.h"
#include "LobbyState.h"
#include "LoginHash.h"
#include "MainLoopContext.h"
#include "MobileUI.h"
#include "NativeTransportLayer.h"
#include "PlayerDirectory.h"
#include "RatingTable.h"
#include "TempDir.h"
#include "TestBudget.h"

namespace {

using Condition = std::function<bool(IAppState&)>;
using Target = std::function<ImGuiID(IAppState&)>;

constexpr uint64_t firstGameToken = 0x1000;
constexpr uint8_t gameEndType = static_cast<uint8_t>(LobbyMessageType::GAME_END);

// The mobile user interface played by a script, as a finger on a phone would: each step
// waits for its condition, then either taps an item of the mobile pages (the pointer
// moves there, presses and lifts in the following frames, then leaves the window) or
// only notes what the state shows.
class TappingUI : public IUI {
public:
    explicit TappingUI(std::shared_ptr<Fonts> fonts) : mobile_(std::move(fonts)) {}

    TappingUI& tap(Condition ready, Target target)
    {
        steps_.push_back({std::move(ready), std::move(target), {}});
        return *this;
    }
    TappingUI& tap(Condition ready, ImGuiID item)
    {
        return tap(std::move(ready), [item](IAppState&) { return item; });
    }
    TappingUI& note(Condition ready, std::function<void(IAppState&)> note)
    {
        steps_.push_back({std::move(ready), {}, std::move(note)});
        return *this;
    }

    void draw(IAppState& app, SDL_Texture* banner, std::vector<UIAction>& actions) override
    {
        ImGuiIO& io = ImGui::GetIO();
        switch (phase_) {
        case Phase::Idle:
            if (steps_.empty() || !steps_.front().ready(app))
                break;
            if (steps_.front().note) {
                steps_.front().note(app);
                steps_.pop_front();
                break;
            }
            ImGui::DebugLocateItem(steps_.front().target(app));
            phase_ = Phase::Locating;
            break;
        case Phase::Pressing:
            io.AddMouseButtonEvent(ImGuiMouseButton_Left, /*down=*/true);
            phase_ = Phase::Lifting;
            break;
        case Phase::Lifting:
            io.AddMouseButtonEvent(ImGuiMouseButton_Left, /*down=*/false);
            phase_ = Phase::Leaving;
            break;
        case Phase::Leaving:
            io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
            steps_.pop_front();
            phase_ = Phase::Idle;
            break;
        case Phase::Locating:
            break;
        }
        mobile_.draw(app, banner, actions);
        if (phase_ == Phase::Locating)
            pointAtLocatedItem();
    }

    // A tap in progress holds the shared pointer: no other client may draw meanwhile.
    bool busy() const { return phase_ != Phase::Idle; }
    bool done() const { return steps_.empty() && !busy(); }
    std::size_t stepsLeft() const { return steps_.size(); }

private:
    enum class Phase { Idle, Locating, Pressing, Lifting, Leaving };
    struct Step {
        Condition ready;
        Target target;
        std::function<void(IAppState&)> note;
    };

    // The located item's outline is the first shape of the foreground list (16 vertices
    // with plain lines); an item that was not drawn is looked for again in the next frame.
    void pointAtLocatedItem()
    {
        ImDrawList* list = ImGui::GetForegroundDrawList();
        if (list->VtxBuffer.Size < outlineVertices) {
            phase_ = Phase::Idle;
            return;
        }
        ImVec2 lo(FLT_MAX, FLT_MAX);
        ImVec2 hi(-FLT_MAX, -FLT_MAX);
        for (int i = 0; i < outlineVertices; ++i) {
            lo = ImMin(lo, list->VtxBuffer[i].pos);
            hi = ImMax(hi, list->VtxBuffer[i].pos);
        }
        ImGui::GetIO().AddMousePosEvent((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
        phase_ = Phase::Pressing;
    }

    static constexpr int outlineVertices = 16;

    MobileUI mobile_;
    std::deque<Step> steps_;
    Phase phase_ = Phase::Idle;
};

// One mobile client: data directory with its credentials, transport, script and main loop.
struct Client {
    Client(const std::shared_ptr<SDL3App>& app, const std::shared_ptr<Fonts>& fonts, uint16_t lobbyPort,
           const Credentials& credentials)
        : transport("127.0.0.1", lobbyPort, budgetConfirmTiming(), budgetTcpTiming())
    {
        writeCredentialsFile(credentials, (dir.path() / "credentials.bin").string());
        auto tapping = std::make_unique<TappingUI>(fonts);
        ui = tapping.get();
        context = MainLoopContext::create(app, fonts, std::move(tapping), "127.0.0.1", lobbyPort, &transport,
                                          dir.string(), /*randomCredentialsDirectory=*/"", /*driver=*/nullptr,
                                          /*unthrottled=*/true);
        context->state().loginSilenceLimit = testBudget;
    }

    TempDir dir;
    NativeTransportLayer transport;
    TappingUI* ui = nullptr;
    std::unique_ptr<MainLoopContext> context;
};

// Frames of every client in turn (a client finishes its tap first) until every script is
// done or the test budget has passed.
bool runScripts(const std::vector<std::unique_ptr<Client>>& clients)
{
    const auto deadline = std::chrono::steady_clock::now() + testBudget;
    auto allDone = [&] {
        return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->ui->done(); });
    };
    while (!allDone() && std::chrono::steady_clock::now() < deadline)
        for (const auto& client : clients)
            do
                client->context->runOneFrame();
            while (client->ui->busy() && std::chrono::steady_clock::now() < deadline);
    return allDone();
}

std::string stepsLeft(const std::vector<std::unique_ptr<Client>>& clients)
{
    std::string text = "steps left per client:";
    for (const auto& client : clients)
        text += " " + std::to_string(client->ui->stepsLeft());
    return text;
}

ImGuiID pageItem(const char* label)
{
    return ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("##MobileLobby"), label);
}

// The own card's "Ready" box.
Target ownReadyBox()
{
    return [](IAppState& app) {
        const ImGuiID page = ImGuiTestFrame::windowId("##MobileLobby");
        const ImGuiID scope = ImGuiTestFrame::itemId(page, app.ownPlayerId());
        char card[256];
        std::snprintf(card, sizeof card, "##MobileLobby/##card_%08X", ImGuiTestFrame::itemId(scope, "##card"));
        return ImGuiTestFrame::itemId(ImGuiTestFrame::windowId(card), "Ready");
    };
}

Condition always()
{
    return [](IAppState&) { return true; };
}

Condition inMode(AppMode mode)
{
    return [mode](IAppState& app) { return app.mode() == mode; };
}

const RoomRecord* ownRoom(IAppState& app)
{
    const std::optional<PlayerRecord>& own = app.lobbyState().player(app.ownPlayerId());
    if (!own || own->room < 0)
        return nullptr;
    const std::optional<RoomRecord>& room = app.lobbyState().room(static_cast<uint16_t>(own->room));
    return room ? &*room : nullptr;
}

std::optional<uint16_t> firstRoom(IAppState& app)
{
    for (std::size_t r = 0; r < app.lobbyState().roomCount(); ++r)
        if (app.lobbyState().rooms[r])
            return static_cast<uint16_t>(r);
    return std::nullopt;
}

std::optional<GameRecord> latestCompletedRecord(IAppState& app)
{
    const std::vector<uint16_t> ids = app.serverGameRecordIds();
    if (ids.empty() || !app.serverGameRecord(ids.back()).completed)
        return std::nullopt;
    return app.serverGameRecord(ids.back());
}

// Once every result is in, the lobby's state clears the running game.
Condition gameOverAndReported()
{
    return [](IAppState& app) { return app.mode() == OnlineGame && app.isGameOver() && !app.isServerGameRunning(); };
}

struct Outcome {
    std::vector<uint8_t> blob;
    std::optional<GameRecord> record;
    std::size_t rankedPlayers = 0;
};

// Plays to the end, then notes the result and goes back to the room, where the
// completed game shows in the records and the rankings.
void playToTheEnd(TappingUI& ui, Outcome& out)
{
    ui.note(gameOverAndReported(),
            [&out](IAppState& app) {
                GameResult result;
                app.runningGame()->result(result);
                out.blob = encodeGameResult(result);
            })
        .tap(gameOverAndReported(),
             ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("WinnerOverlay"), "Return to lobby"))
        .note(
            [](IAppState& app) {
                return (app.mode() == Lobby || app.mode() == Room) && latestCompletedRecord(app).has_value();
            },
            [&out](IAppState& app) {
                out.record = latestCompletedRecord(app);
                out.rankedPlayers = app.snarvelsRatings().ranking(/*n=*/10).size();
            });
}

TEST(MobileOnlineGameTest, TwoPhonesMeetInASnarvelsRoomPlayToTheEndAndAgree)
{
    FakeGameServerSettings gameSettings;
    gameSettings.participantTokens = {firstGameToken, firstGameToken + 1};
    gameSettings.numPlayers = 2;
    auto gameServer = FakeGameServer::listenOnLoopback(gameSettings);
    gameServer->startThread();

    FakeLobbySettings lobbySettings;
    lobbySettings.loginSalt = loginSalt();
    lobbySettings.firstToken = firstGameToken;
    lobbySettings.gameServerPort = gameServer->port();
    FakeLobbyServer lobby(lobbySettings);
    const Credentials ada{{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8}, std::vector<uint8_t>(16, 0x5C)};
    const Credentials bo{{0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8}, std::vector<uint8_t>(16, 0x3A)};
    lobby.addAccount(ada.id, ada.secret, "Ada");
    lobby.addAccount(bo.id, bo.secret, "Bo");
    lobby.startThread();

    // A small phone: drawing the two-minute game in software costs by the pixel.
    std::shared_ptr<SDL3App> app =
        makeHeadlessApp(std::string(BRASSVALE_SOURCE_DIR "/data/"), /*width=*/360, /*height=*/640);
    auto fonts = std::make_shared<Fonts>(/*mobile=*/true, /*displayScale=*/1.0f, BRASSVALE_SOURCE_DIR "/data/");
    // Plain outlines, so that a located item's outline has a fixed number of vertices.
    ImGui::GetStyle().AntiAliasedLines = false;
    std::vector<std::unique_ptr<Client>> clients;
    clients.push_back(std::make_unique<Client>(app, fonts, lobby.port(), ada));
    clients.push_back(std::make_unique<Client>(app, fonts, lobby.port(), bo));

    // Both phones connect on their own: the stored credentials are enough.
    std::vector<Outcome> outcomes(2);
    clients[0]
        ->ui->tap(inMode(Lobby), pageItem("Game rooms"))
        .tap(always(), pageItem("Create game"))
        .tap(always(), pageItem("Create"))
        .tap(inMode(Room), ownReadyBox())
        .tap(
            [](IAppState& app) {
                const RoomRecord* room = ownRoom(app);
                return room && room->members.size() == 2 && room->allReady();
            },
            pageItem("Start game"));
    playToTheEnd(*clients[0]->ui, outcomes[0]);
    clients[1]
        ->ui->tap(inMode(Lobby), pageItem("Game rooms"))
        .tap([](IAppState& app) { return app.mode() == Lobby && firstRoom(app).has_value(); },
             [](IAppState& app) { return pageItem(("Join###join_" + std::to_string(*firstRoom(app))).c_str()); })
        .tap(inMode(Room), ownReadyBox());
    playToTheEnd(*clients[1]->ui, outcomes[1]);

    ASSERT_TRUE(runScripts(clients)) << stepsLeft(clients);

    GameResult result;
    ASSERT_TRUE(decodeGameResult(outcomes[0].blob, result));
    EXPECT_EQ(result.teamScores.size(), 2u);
    EXPECT_EQ(outcomes[1].blob, outcomes[0].blob);
    for (const Outcome& out : outcomes) {
        ASSERT_TRUE(out.record);
        EXPECT_EQ(out.record->reportedResults, (std::vector<std::vector<uint8_t>>{outcomes[0].blob, outcomes[0].blob}));
        EXPECT_EQ(out.record->names, (std::vector<std::string>{"Ada", "Bo"}));
        GameConfig config;
        ASSERT_TRUE(decodeGameConfig(out.record->gameConfig, config));
        EXPECT_EQ(config.gameName, snarvelsTitle);
        ASSERT_EQ(config.type.index(), friendlyType);
        EXPECT_TRUE(settingsEqual(std::get<friendlyType>(config.type),
                                  makeGameRegistry().lookup(snarvelsTitle)->makeDefaultSettings()));
        // A friendly two-player game with the default settings counts in the Snarvels rankings.
        EXPECT_EQ(out.rankedPlayers, 2u);
    }
    EXPECT_EQ(lobby.countReceived(gameEndType), 2u);
}

}  // namespace
