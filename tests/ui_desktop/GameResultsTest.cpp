/*
 * Tests the desktop game-results screens against records that a fake lobby server sends over a
 * real login handshake to a lobby client. The fixture's constructor builds the server with three
 * records and one room, logs in, and pumps messages until the client holds all three records. It
 * then copies the client's state into the fake application state that the draw functions read.
 * Each test draws the results tab or the whole lobby, reads the frame back as text lines, and
 * clicks items found by their ImGui ids. After any client request, pumpUntil must run again so
 * that the next frame draws the updated state.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ConnectToLobbyServer.h"
#include "FakeAppState.h"
#include "FakeClock.h"
#include "FakeLobbyServer.h"
#include "GameBuilders.h"
#include "GameConfig.h"
#include "GameResult.h"
#include "GameResults.h"
#include "GameTitles.h"
#include "ImGuiTestFrame.h"
#include "LobbyClient.h"
#include "LobbyScreen.h"
#include "LobbyTestSupport.h"
#include "LobbyTestWindow.h"
#include "LoginHash.h"
#include "ScriptedRunningGame.h"
#include "TempDir.h"

using ::testing::Contains;
using ::testing::IsSupersetOf;
using ::testing::Not;

namespace {

const PlayerId adaId{0xA1, 1, 1, 1, 1, 1, 1, 1};
const PlayerId boId{0xB0, 2, 2, 2, 2, 2, 2, 2};
const PlayerId cyId{0xC7, 3, 3, 3, 3, 3, 3, 3};

// The server counts record ids from 2^32 - 2: in 16 bits they run 65534, 65535, 0.
constexpr uint32_t firstResultIndex = 0xFFFFFFFE;

// What a hostile lobby server reports: a whole record, one whose names, slots and
// results are shorter than its ids, and a running one with no lists beside its ids.
std::vector<GameRecord> hostileRecords()
{
    GameRecord whole;
    whole.gameConfig = pairChallengeConfig();
    whole.completed = true;
    whole.ids = {adaId, boId};
    whole.names = {"Ada", "Bo"};
    whole.slots = {0, 1};
    // Both players report the same blob, so the details of this record say the checksums match
    // across 2 reported results.
    whole.reportedResults = {resultBlob({{4, -100}}), resultBlob({{4, -100}})};

    GameRecord shortLists;
    shortLists.gameConfig = pairChallengeConfig();
    shortLists.completed = true;
    // There are three ids but only one name and one slot, so the table names the two later players
    // "?", as in "Ada, ?, ?".
    shortLists.ids = {adaId, boId, cyId};
    shortLists.names = {"Ada"};
    shortLists.slots = {1};
    // There is a single reported result for three ids, so the details read "Single result
    // reported:" and list all four scored entries of that blob.
    shortLists.reportedResults = {resultBlob({{3, -50}, {2, -70}, {1, -90}, {0, 0}})};

    // This record is not completed and has no names, slots or results, so it shows as Running with
    // "?, ?" and waits for results.
    GameRecord bare;
    bare.gameConfig = pairChallengeConfig();
    bare.ids = {boId, cyId};
    return {whole, shortLists, bare};
}

// The records reach the screens as the client's own do: from the fake server over the
// wire into a logged-in lobby client, whose state the application state then shows.
class GameResultsTest : public ::testing::Test {
protected:
    GameResultsTest()
    {
        FakeLobbySettings settings;
        settings.loginSalt = loginSalt();
        settings.firstResultIndex = firstResultIndex;
        server_ = std::make_unique<FakeLobbyServer>(settings);
        for (const GameRecord& record : hostileRecords())
            server_->addGameRecord(record);
        FakeLobbyServer::Room room;
        room.description = "after the short game";
        room.gameConfig = pairChallengeConfig();
        room.maxPlayers = 2;
        room.allowGuests = true;
        // 65535 is the id of the shortLists record, which the room page later shows under its last
        // game results.
        room.lastResultsIndex = 65535;
        room_ = server_->addRoom(room);

        channel_ = connectToFake(*server_);
        ConnectToLobbyServer handshake(channel_, std::nullopt);
        // Throwing from the constructor fails the test here, rather than letting it run without a
        // logged-in channel.
        if (!driveHandshake(*server_, *channel_, handshake))
            throw std::runtime_error("login timed out");
        client_ = std::make_unique<LobbyClient>(channel_, handshake.ownPlayer(), data_.string(), clock_);
        // Waits until all three records have arrived, so every test starts with the whole list.
        pumpUntil([&] { return client_->records().size() == 3; });
    }

    void pumpUntil(const std::function<bool()>& done)
    {
        // newResults collects what processMessages reports on each pass; no test reads it.
        std::vector<uint16_t> newResults;
        // Each poll steps the server once and then lets the client handle what has arrived. When
        // pollUntil gives up before done holds, the test fails with the throw below.
        if (!pollUntil([&] {
                server_->step();
                client_->processMessages(newResults);
                return done();
            }))
            throw std::runtime_error("the lobby client did not get there");
        // Copying after pumping keeps the app state in step with the client, because the screens
        // read only app_.
        showClient();
    }

    void showClient()
    {
        app_.loggedIn = true;
        app_.appMode = Lobby;
        app_.lobby = client_->lobbyState();
        app_.ownPlayer = client_->ownPlayer();
        app_.directory = client_->players();
        // The app numbers the later records on from this id in 16 bits, which is why
        // serverGameRecordIds gives 65534, 65535, 0.
        app_.firstServerRecordId = gameRecordId(client_->firstResultIndex(), 0);
        app_.serverRecords = client_->records();
    }

    std::vector<std::string> lines(const ImGuiTestFrame::Draw& draw) { return ImGuiTestFrame::lines(ui_.frame(draw)); }

    // The table's row k, labelled with the record's type; the table scrolls in a child
    // window of its own and names its rows by position.
    static ImGuiID row(int k)
    {
        const std::string list = childName("T", ImGuiTestFrame::windowId("T"), "GameResultsList");
        const ImGuiID table = ImGuiTestFrame::itemId(windowId(list), "GameResultsTable");
        // Row k is pushed as id k inside the table, and its selectable is labelled with the record
        // type "Co-op".
        return ImGuiTestFrame::itemId(ImGuiTestFrame::itemId(table, k), "Co-op");
    }
    static ImGuiID detailsItem(const char* label)
    {
        return ImGuiTestFrame::itemId(windowId(childName("T", ImGuiTestFrame::windowId("T"), "GameResultsDetails")),
                                      label);
    }

    TempDir data_;
    FakeClock clock_;
    std::unique_ptr<FakeLobbyServer> server_;
    uint16_t room_ = 0;
    std::shared_ptr<TCPClient> channel_;
    std::unique_ptr<LobbyClient> client_;

    ImGuiTestFrame ui_{ImVec2(1280.0f, 1400.0f)};  // tall enough for a record's whole details
    FakeAppState app_{{std::make_shared<ScoreTextGame>(glintmarchTitle)}};
    LobbyViewState view_;
    std::vector<UIAction> actions_;
    // row() and detailsItem() look their items up under the window "T". lobby_, by contrast, draws
    // the whole lobby with no test window.
    ImGuiTestFrame::Draw tab_ = inTestWindow([this] { drawGameResultsTab(ui_.fonts(), view_, app_, actions_); });
    ImGuiTestFrame::Draw lobby_ = [this] { drawLobby(ui_.fonts(), view_, app_, clock_, actions_); };
};

TEST_F(GameResultsTest, TableNamesWhatEachRecordHolds)
{
    // The third id wraps past 65535 to 0.
    EXPECT_EQ(app_.serverGameRecordIds(), (std::vector<uint16_t>{65534, 65535, 0}));
    EXPECT_THAT(lines(tab_),
                IsSupersetOf({"| N/A | Co-op | Completed | Ada, Bo |", "| N/A | Co-op | Completed | Ada, ?, ? |",
                              "| N/A | Co-op | Running | ?, ? |"}));
}

TEST_F(GameResultsTest, EveryRecordCanBeSelectedAndShowsItsPlayersAndResults)
{
    struct Case {
        uint16_t id;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {65534,
         {"Ada", "Bo", "Result and end state checksums match, across 2", "reported results",
          "Team 1: score 4 -100 team"}},
        {65535,
         {"Ada", "? (abandoned or disconnected)", "Single result reported:", "green  (Ada): score 3 -50",
          "blue  (?): score 2 -70", "yellow  (?): score 1 -90", "purple  (?): score 0 0", "[ Download recording ]"}},
        {0, {"? (waiting for results)", "No reported results"}},
    };
    ui_.frame(tab_);  // the table is laid out in its first frame
    for (int k = 0; k < 3; ++k) {
        // Clicking row k selects the record whose id is cases[k].id, in table order.
        ASSERT_TRUE(ui_.click(row(k), tab_)) << k;
        EXPECT_EQ(view_.selectedResult, cases[k].id);
        EXPECT_THAT(lines(tab_), IsSupersetOf(cases[k].shown)) << cases[k].id;
    }
}

TEST_F(GameResultsTest, RecordWithTheLastIdGivesItsRecording)
{
    ui_.frame(tab_);
    // Row 1 is the record with id 65535, the last 16-bit id before the wrap.
    ASSERT_TRUE(ui_.click(row(1), tab_));
    // An extra frame lays out the details pane, so that the download button exists before it is
    // clicked.
    ui_.frame(tab_);
    ASSERT_TRUE(ui_.click(detailsItem("Download recording"), tab_));
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_EQ(std::get<RequestRecordingAction>(actions_[0]).gameRecordId, 65535);
}

TEST_F(GameResultsTest, OwnRoomsShortLastGameShowsOnTheRoomPage)
{
    // The join request goes out to the server, and pumpUntil waits until the lobby state puts the
    // own player in that room.
    client_->joinRoom(room_);
    pumpUntil([&] { return client_->lobbyState().player(client_->ownPlayer())->room == room_; });
    std::vector<std::string> text = lines(lobby_);
    EXPECT_EQ(text.front(), "Game Room");
    EXPECT_THAT(text,
                IsSupersetOf({"--- Last Game Results", "Ada", "? (abandoned or disconnected)",
                              "Single result reported:", "blue  (?): score 2 -70"}));
    // The own room's page has no "Move here" line.
    EXPECT_THAT(text, Not(Contains("Move here")));
}

}  // namespace
