/*
 * Tests MobileUI, the portrait 720x1280 lobby: the main menu and its pages, the room list,
 * creating and joining rooms, the in-room page, rankings, the account page and in-game overlays.
 * Every page draws in the "##MobileLobby" window, and its first captured line is the page title.
 * Navigation works by clicking the page's buttons, and page choice is kept in ui_ between frames,
 * so the order of clicks decides which page a test reaches. Actions emitted by a frame collect in
 * actions_. The room list shows only rooms that the default-settings page could have created.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "FakeAppState.h"
#include "GameBuilders.h"
#include "GameConfig.h"
#include "GameTitles.h"
#include "ImGuiTestFrame.h"
#include "LobbyTestWindow.h"
#include "MobileUI.h"
#include "ScriptedRunningGame.h"

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

const PlayerId ownId{1, 2, 3, 4, 5, 6, 7, 8};
// guestId is never added to the directory, so rankings name it "guest player".
const PlayerId otherId{9, 9, 9, 9, 9, 9, 9, 9};
const PlayerId guestId{4, 4, 4, 4, 4, 4, 4, 4};
constexpr uint16_t ownPlayer = 0;
constexpr uint16_t otherPlayer = 1;
// Used in expected line lists to match the separator lines between sections.
const std::string separator(32, '-');  // a separator line in the captured text

class MobileUITest : public ::testing::Test {
protected:
    // Both players are in the lobby and in no room (room -1), with the own player at index 0.
    MobileUITest()
    {
        app_.appMode = Lobby;
        app_.loggedIn = true;
        app_.ownPlayer = ownPlayer;
        app_.directory.update({{ownId, "Me", false}, {otherId, "Bo", false}});
        app_.lobby.players = {PlayerRecord{ownId, -1}, PlayerRecord{otherId, -1}};
    }

    // A Snarvels friendly room with the default settings, hosted by the other player.
    GameConfig defaultConfig() const
    {
        GameConfig config;
        config.gameName = snarvelsTitle;
        config.type = gameTypeFromSettings(snarvels_->makeDefaultSettings());
        config.maxPlayers = 3;
        return config;
    }
    // The ready flags are sized before the members are moved in; after the move, members.size()
    // would no longer give the right length.
    RoomRecord roomOf(const std::vector<uint8_t>& config, std::vector<uint16_t> members = {otherPlayer}) const
    {
        RoomRecord room;
        room.maxPlayers = 3;
        room.gameConfig = config;
        room.ready.assign(members.size(), /*value=*/false);
        room.members = std::move(members);
        return room;
    }
    // The own player and the other one in room 0, the host first.
    RoomRecord& sharedRoom(bool ownIsHost)
    {
        app_.appMode = Room;
        app_.lobby.rooms = {roomOf(encodeGameConfig(defaultConfig()),
                                   ownIsHost ? std::vector<uint16_t>{ownPlayer, otherPlayer}
                                             : std::vector<uint16_t>{otherPlayer, ownPlayer})};
        app_.lobby.players[ownPlayer]->room = 0;
        app_.lobby.players[otherPlayer]->room = 0;
        return *app_.lobby.rooms[0];
    }

    std::vector<std::string> lines() { return ImGuiTestFrame::lines(frames_.frame(draw_)); }
    static ImGuiID item(const char* label)
    {
        return ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("##MobileLobby"), label);
    }
    static ImGuiID readyBox(uint16_t player)
    {
        // Each player's card is a "##card" child window opened under an ID scope of the player's
        // index.
        ImGuiID scope = ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("##MobileLobby"), player);
        return ImGuiTestFrame::itemId(windowId(childName("##MobileLobby", scope, "##card")), "Ready");
    }
    void open(const char* button)
    {
        // The page opened by the previous click is laid out first, so the button can be located.
        frames_.frame(draw_);
        ASSERT_TRUE(frames_.click(item(button), draw_)) << button;
    }

    ImGuiTestFrame frames_{ImVec2(720.0f, 1280.0f)};
    std::shared_ptr<IGame> snarvels_ = std::make_shared<ScoreTextGame>(snarvelsTitle);
    FakeAppState app_{{snarvels_}};
    MobileUI ui_{frames_.sharedFonts()};
    std::vector<UIAction> actions_;
    std::vector<RankingEntry> ranking_;
    ImGuiTestFrame::Draw draw_ = [this] { ui_.draw(app_, nullptr, actions_); };
};

TEST_F(MobileUITest, WithoutASessionItConnectsOrStopsForWantOfCredentials)
{
    app_.appMode = Offline;
    app_.loggedIn = false;
    // With no session but a credentials file, every frame draws nothing and emits one
    // ConnectAction.
    app_.hasCredentialsFile = true;
    EXPECT_EQ(frames_.frame(draw_), "");
    EXPECT_EQ(frames_.frame(draw_), "");
    ASSERT_EQ(actions_.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<ConnectAction>(actions_[0]));
    EXPECT_TRUE(std::holds_alternative<ConnectAction>(actions_[1]));

    app_.hasCredentialsFile = false;
    // Without a credentials file the draw throws this message instead of showing a login page.
    EXPECT_EQ(errorOf([&] { frames_.frame(draw_); }),
              "Mobile UI on desktop requires credentials to be set up in advance");
}

TEST_F(MobileUITest, MainMenuLeadsToEveryPageAndBack)
{
    EXPECT_THAT(lines(),
                ElementsAre("Brassvale", separator, "Version 0.1.8", separator, "[ Game rooms ]", separator,
                            "[ High scores ]", "[ Rankings ]", separator, "[ Account ]"));
    // Full-width buttons, centred on the page.
    std::optional<ImVec2> centre = frames_.locate(item("Game rooms"), draw_);
    ASSERT_TRUE(centre);
    // 360 is half the 720-pixel width, so the full-width button is centred.
    EXPECT_NEAR(centre->x, 360.0f, 0.5f);

    const std::pair<const char*, const char*> pages[] = {
        {"Game rooms", "Game Rooms"}, {"High scores", "High Scores"}, {"Rankings", "Rankings"}, {"Account", "Account"}};
    // Each page is opened and then left through its "Main menu" button; none of this emits an
    // action.
    for (const auto& [button, title] : pages) {
        open(button);
        EXPECT_EQ(lines().front(), title);
        open("Main menu");
        EXPECT_EQ(lines().front(), "Brassvale");
    }
    EXPECT_TRUE(actions_.empty());
    // Neither the timings nor the server log is drawn.
    EXPECT_EQ(ImGui::FindWindowByName("Timings"), nullptr);
    EXPECT_EQ(ImGui::FindWindowByName("Server log"), nullptr);
}

TEST_F(MobileUITest, RoomListOffersOnlySnarvelsFriendlyRoomsWithDefaultSettings)
{
    auto with = [this](const std::function<void(GameConfig&)>& change) {
        GameConfig config = defaultConfig();
        change(config);
        return encodeGameConfig(config);
    };
    // Drops bytes from the end of an encoded config to make a truncated one.
    auto cut = [](std::vector<uint8_t> bytes, std::size_t count) {
        bytes.resize(bytes.size() - count);
        return bytes;
    };
    const std::vector<uint8_t> plain = with([](GameConfig&) {});
    struct Case {
        const char* name;
        std::vector<uint8_t> config;
        bool guest;
        bool listed;
    };
    // A room is listed only for Snarvels friendly rooms whose settings equal the defaults exactly.
    // Changed or extra settings, other types and other games are hidden. A room barring guests is
    // hidden from guests alone.
    const Case cases[] = {
        {"default settings", plain, false, true},
        {"changed setting", with([](GameConfig& c) { std::get<friendlyType>(c.type).ints["Rounds"] = 4; }), false,
         false},
        {"extra setting", with([](GameConfig& c) { std::get<friendlyType>(c.type).strings["Extra"] = "x"; }), false,
         false},
        {"co-op", with([](GameConfig& c) { c.type = coopChallenge(0); }), false, false},
        {"ranked", with([](GameConfig& c) { c.type = rankedMatch(0); }), false, false},
        {"other game", with([](GameConfig& c) { c.gameName = glintmarchTitle; }), false, false},
        {"guests barred, member", with([](GameConfig& c) { c.allowGuests = false; }), false, true},
        {"guests barred, guest", with([](GameConfig& c) { c.allowGuests = false; }), true, false},
        {"guests admitted, guest", plain, true, true},
        // Judged on what was decoded: cut in the player counts, or inside the settings.
        {"cut in the counts", cut(plain, /*count=*/1), false, true},
        {"cut in the settings", cut(plain, /*count=*/12), false, false},
    };
    open("Game rooms");
    for (const Case& c : cases) {
        app_.directory.update({{ownId, "Me", c.guest}});
        // An empty slot at index 0 must be skipped, not drawn as a room.
        app_.lobby.rooms = {std::nullopt, roomOf(c.config)};
        std::vector<std::string> text = lines();
        EXPECT_EQ(text.front(), "Game Rooms") << c.name;
        if (c.listed) {
            EXPECT_THAT(text, IsSupersetOf({"Host: Bo", "1/3 players", "[ Join ]"})) << c.name;
            EXPECT_THAT(text, Not(Contains("No rooms available"))) << c.name;
        } else {
            EXPECT_THAT(text, Not(Contains("Host: Bo"))) << c.name;
            EXPECT_THAT(text, Contains("No rooms available")) << c.name;
        }
    }
    app_.lobby.rooms.clear();
    // With no rooms at all the page has only the message, create and back.
    EXPECT_THAT(lines(),
                ElementsAre("Game Rooms", separator, "No rooms available", separator, "[ Create game ]", separator,
                            "[ Main menu ]"));
}

TEST_F(MobileUITest, JoinIsOfferedOnlyWhileTheRoomTakesPlayers)
{
    struct Case {
        const char* name;
        std::function<void(RoomRecord&)> change;
        std::vector<std::string> shown;
        bool inProgress;
        bool joins;
    };
    // "full": one member in a one-player room. "running": a room with a running game says "in
    // progress". In both cases Join is drawn but emits nothing when clicked.
    const Case cases[] = {
        {"open", [](RoomRecord&) {}, {"1/3 players"}, false, true},
        {"full", [](RoomRecord& r) { r.maxPlayers = 1; }, {"1/1 players"}, false, false},
        {"running", [](RoomRecord& r) { r.runningGame = RunningGameState{}; }, {"1/3 players"}, true, false},
    };
    open("Game rooms");
    const uint16_t slot = 2;
    for (const Case& c : cases) {
        actions_.clear();
        // Two empty slots put the room at index 2, and the button id "###join_2" and the
        // JoinRoomAction carry that index.
        app_.lobby.rooms = {std::nullopt, std::nullopt, roomOf(encodeGameConfig(defaultConfig()))};
        c.change(*app_.lobby.rooms[slot]);
        std::vector<std::string> text = lines();
        EXPECT_THAT(text, IsSupersetOf(c.shown)) << c.name;
        EXPECT_EQ(std::find(text.begin(), text.end(), "in progress") != text.end(), c.inProgress) << c.name;
        ASSERT_TRUE(frames_.click(item("Join###join_2"), draw_)) << c.name;
        if (c.joins) {
            ASSERT_EQ(actions_.size(), 1u) << c.name;
            EXPECT_EQ(std::get<JoinRoomAction>(actions_[0]).roomIndex, slot);
        } else {
            EXPECT_TRUE(actions_.empty()) << c.name;
        }
    }
}

TEST_F(MobileUITest, CreatePageMakesADefaultSnarvelsRoom)
{
    open("Game rooms");
    open("Create game");
    std::vector<std::string> text = lines();
    EXPECT_THAT(
        text, IsSupersetOf({"Create Game", "Delay frames:", "{ 20 }", "[x] Allow guests", "[ Create ]", "[ Cancel ]"}));
    open("Create");
    ASSERT_EQ(actions_.size(), 1u);
    const CreateRoomAction& action = std::get<CreateRoomAction>(actions_[0]);
    // The description is built from the own player's name.
    EXPECT_EQ(action.description, "Room by Me");
    GameConfig config;
    ASSERT_TRUE(decodeGameConfig(action.gameConfig, config));
    const GameSettings defaults = snarvels_->makeDefaultSettings();
    // The expected config has the default settings, 20 delay frames, 1, the game's maximum player
    // count for those settings and guests allowed. The configs are compared as encoded bytes.
    GameConfig expected{
        snarvelsTitle, gameTypeFromSettings(defaults), 20, 1, static_cast<uint16_t>(snarvels_->maxPlayers(defaults)),
        true};
    EXPECT_EQ(encodeGameConfig(config), encodeGameConfig(expected));
    // Creating returns to the room list, and cancelling does the same without emitting an action.
    EXPECT_EQ(lines().front(), "Game Rooms");

    open("Create game");
    open("Cancel");
    EXPECT_EQ(lines().front(), "Game Rooms");
    EXPECT_EQ(actions_.size(), 1u);
}

TEST_F(MobileUITest, DelaySliderStaysWithinItsRange)
{
    open("Game rooms");
    open("Create game");
    ImGuiIO& io = ImGui::GetIO();
    // Presses on the slider's centre, drags to x and releases. Each input step gets its own frame
    // so that ImGui sees it.
    auto dragTo = [&](float x) {
        std::optional<ImVec2> at = frames_.locate(item("##delay_frames"), draw_);
        ASSERT_TRUE(at);
        io.AddMousePosEvent(at->x, at->y);
        frames_.frame(draw_);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, /*down=*/true);
        frames_.frame(draw_);
        io.AddMousePosEvent(x, at->y);
        frames_.frame(draw_);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, /*down=*/false);
        frames_.frame(draw_);
    };
    // Submits the page, reads the delay back from the encoded config and reopens the create page
    // for the next drag.
    auto createdDelay = [&] {
        actions_.clear();
        open("Create");
        GameConfig config;
        decodeGameConfig(std::get<CreateRoomAction>(actions_.at(0)).gameConfig, config);
        open("Create game");
        return config.delayFrames;
    };
    dragTo(5000.0f);
    // The drags go far past both ends, so the delay is clamped to the slider's range of 15 to 50.
    EXPECT_EQ(createdDelay(), 50);
    dragTo(-5000.0f);
    EXPECT_EQ(createdDelay(), 15);
}

TEST_F(MobileUITest, GuestsCreateRoomsThatAdmitGuests)
{
    open("Game rooms");
    open("Create game");
    // A member's click clears the box, so the first room bars guests.
    open("Allow guests");
    open("Create");
    app_.directory.update({{ownId, "Me", true}});
    open("Create game");
    // For a guest the unticked box is not shown, and the created room admits guests anyway.
    EXPECT_THAT(lines(), Not(Contains("[ ] Allow guests")));
    open("Create");
    ASSERT_EQ(actions_.size(), 2u);
    for (bool expected : {false, true}) {
        GameConfig config;
        ASSERT_TRUE(decodeGameConfig(std::get<CreateRoomAction>(actions_[expected ? 1 : 0]).gameConfig, config));
        EXPECT_EQ(config.allowGuests, expected);
    }
}

TEST_F(MobileUITest, GameRoomStatusFollowsReadyFlagsAndHost)
{
    struct Case {
        bool host;
        bool ownReady;
        bool otherReady;
        const char* status;
        bool startShown;
        bool startEnabled;
    };
    // Non-hosts never see start. The host sees it in every case, but it acts only when both
    // members are ready; otherwise the status line tells what is missing.
    const Case cases[] = {
        {true, false, true, "Click in when ready", true, false},
        {true, true, false, "Waiting until all ready", true, false},
        {true, true, true, "You can start the game", true, true},
        {false, false, true, "Click in when ready", false, false},
        {false, true, false, "Waiting until all ready", false, false},
        {false, true, true, "Waiting for host to start", false, false},
    };
    for (const Case& c : cases) {
        std::string name = std::string(c.status) + (c.host ? ", host" : ", guest");
        actions_.clear();
        RoomRecord& room = sharedRoom(c.host);
        // The ready flags follow the member order, and sharedRoom puts the host first.
        room.ready = c.host ? std::vector<bool>{c.ownReady, c.otherReady} : std::vector<bool>{c.otherReady, c.ownReady};
        std::vector<std::string> text = lines();
        EXPECT_EQ(text.front(), "Game Room") << name;
        EXPECT_THAT(text, Contains(c.status)) << name;
        EXPECT_EQ(frames_.locate(item("Start game"), draw_).has_value(), c.startShown) << name;
        if (c.startShown) {
            ASSERT_TRUE(frames_.click(item("Start game"), draw_));
            EXPECT_EQ(actions_.size(), c.startEnabled ? 1u : 0u) << name;
            if (c.startEnabled) {
                EXPECT_TRUE(std::holds_alternative<StartGameAction>(actions_.at(0)));
            }
        }
    }
}

TEST_F(MobileUITest, PlayerCardsChangeOnlyTheOwnReadyFlag)
{
    // The other player hosts, so the first flag is Bo's: Bo is ready and Me is not.
    RoomRecord& room = sharedRoom(false);
    room.ready = {true, false};
    EXPECT_THAT(lines(), IsSupersetOf({"Game Room", "Bo", "[x] Ready", "Me", "[ ] Ready", "[ Leave room ]"}));
    // Clicking the other player's box changes nothing; only the own box emits SetReadyAction.
    ASSERT_TRUE(frames_.click(readyBox(otherPlayer), draw_));
    EXPECT_TRUE(actions_.empty());
    ASSERT_TRUE(frames_.click(readyBox(ownPlayer), draw_));
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_TRUE(std::get<SetReadyAction>(actions_[0]).ready);

    // A member connected in the room's running game is in the game.
    room.runningGame = RunningGameState{std::nullopt, true, {otherPlayer}, {false}};
    EXPECT_THAT(lines(), IsSupersetOf({"Bo", "In Game", "Me", "[ ] Ready"}));

    actions_.clear();
    open("Leave room");
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<LeaveRoomAction>(actions_[0]));
}

// Starts from the Rankings page; the room page is shown only while the own player is a member of
// an existing room.
TEST_F(MobileUITest, RoomThatDoesNotHoldTheOwnPlayerShowsTheChosenPage)
{
    open("Rankings");
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // "slot past the list" sets a room index beyond the rooms list, which is then read as no room,
    // not out of range.
    const Case cases[] = {
        {"free slot", [this] { app_.lobby.rooms[0].reset(); }},
        {"slot past the list", [this] { app_.lobby.players[ownPlayer]->room = 5; }},
        {"not a member", [this] { app_.lobby.rooms[0]->members = {otherPlayer}; }},
    };
    for (const Case& c : cases) {
        sharedRoom(true);
        EXPECT_EQ(lines().front(), "Game Room") << c.name;
        c.change();
        EXPECT_EQ(lines().front(), "Rankings") << c.name;
    }
}

TEST_F(MobileUITest, RankingsPageShowsTheTenBest)
{
    // Twelve players get ratings rising with their index, so player 11 comes first and player 2
    // comes tenth; only player 11 has a name.
    for (uint8_t i = 0; i < 12; ++i)
        app_.snarvelsRanks.ratingFor(PlayerId{i}).mu = i;
    app_.directory.update({{PlayerId{11}, "Top", false}});
    open("Rankings");
    std::vector<std::string> text = lines();
    // Only table lines start with "| ", so the count covers the header plus ten rows, and players
    // 0 and 1 are left out.
    EXPECT_EQ(std::count_if(text.begin(), text.end(), [](const std::string& l) { return l.rfind("| ", 0) == 0; }),
              11);  // header and ten rows
    EXPECT_THAT(text, Contains("| 1 | Top | 3410 |"));
    EXPECT_THAT(text, Contains(HasSubstr("| 10 | guest player |")));
}

TEST_F(MobileUITest, RankingsNameGuestsAndTruncateRatings)
{
    const ImGuiTestFrame::Draw rankings = inTestWindow([this] { drawMobileRankings(frames_.fonts(), app_, ranking_); });
    EXPECT_THAT(ImGuiTestFrame::lines(frames_.frame(rankings)), ElementsAre("T", "No ranked players yet"));
    // Ratings are cut toward zero, not rounded: 1623.9 gives 1623 and -0.5 gives 0. An id missing
    // from the directory shows as "guest player".
    ranking_ = {{ownId, 1623.9}, {guestId, 1499.9}, {otherId, -0.5}};
    EXPECT_THAT(ImGuiTestFrame::lines(frames_.frame(rankings)),
                ElementsAre("T", "| Rank | Player | Rating |", "| 1 | Me | 1623 |", "| 2 | guest player | 1499 |",
                            "| 3 | Bo | 0 |"));
}

TEST_F(MobileUITest, RankingsCutALongNameToKeepTheRatingInView)
{
    app_.directory.update({{otherId, std::string(99, 'W'), false}});
    ranking_ = {{otherId, 1623.9}};
    const ImGuiTestFrame::Draw rankings = inTestWindow([this] { drawMobileRankings(frames_.fonts(), app_, ranking_); });
    // The first frame lays out the table; the text is read from the second frame.
    frames_.frame(rankings);
    const std::vector<std::string> text = ImGuiTestFrame::lines(frames_.frame(rankings));
    ASSERT_EQ(text.size(), 3u);
    EXPECT_THAT(text[2], StartsWith("| 1 | WWW"));
    EXPECT_THAT(text[2], EndsWith("W... | 1623 |"));
}

TEST_F(MobileUITest, AccountChangesTheNameAndLogsOut)
{
    open("Account");
    EXPECT_THAT(lines(),
                IsSupersetOf({"Account", "Current name:", "Me", "New name:", "[ Change Name ]", "[ Log out ]",
                              "[ Main menu ]"}));
    // With the field empty, "Change Name" emits nothing.
    open("Change Name");
    EXPECT_TRUE(actions_.empty());

    ImGuiIO& io = ImGui::GetIO();
    open("##new_name");
    // Spaces and "%s" are kept exactly as typed, and Enter in the field submits them.
    io.AddInputCharactersUTF8(" New %s ");
    frames_.frame(draw_);
    io.AddKeyEvent(ImGuiKey_Enter, /*down=*/true);
    frames_.frame(draw_);
    io.AddKeyEvent(ImGuiKey_Enter, /*down=*/false);
    frames_.frame(draw_);
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_EQ(std::get<ChangeNameAction>(actions_[0]).name, " New %s ");
    // Submitting clears the field, so this click finds it empty and emits nothing.
    open("Change Name");  // the text was emptied
    EXPECT_EQ(actions_.size(), 1u);

    open("##new_name");
    io.AddInputCharactersUTF8("Typed");
    frames_.frame(draw_);
    open("Change Name");
    ASSERT_EQ(actions_.size(), 2u);
    EXPECT_EQ(std::get<ChangeNameAction>(actions_[1]).name, "Typed");

    actions_.clear();
    open("Log out");
    // Logging out clears the stored credentials before disconnecting, and the page returns to the
    // main menu.
    ASSERT_EQ(actions_.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<ClearCredentialsAction>(actions_[0]));
    EXPECT_TRUE(std::holds_alternative<DisconnectAction>(actions_[1]));
    EXPECT_EQ(lines().front(), "Brassvale");
}

TEST_F(MobileUITest, LongNamesAreCutToThePageAndTheCards)
{
    app_.directory.update({{ownId, std::string(99, 'W'), false}, {otherId, std::string(99, 'M'), false}});
    struct Case {
        const char* name;
        std::function<void()> show;
        std::vector<std::string> prefixes;  // each line that shows a name starts with one
    };
    // In this order: from the main menu to the room list, back and to the account page; then into a room.
    const Case cases[] = {
        {"room list",
         [this] {
             open("Game rooms");
             app_.lobby.rooms = {roomOf(encodeGameConfig(defaultConfig()))};
         },
         {"Host: MMM"}},
        {"account",
         [this] {
             open("Main menu");
             open("Account");
         },
         {"WWW"}},
        {"game room", [this] { sharedRoom(true); }, {"WWW", "MMM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        frames_.frame(draw_);
        const std::vector<std::string> text = lines();
        for (const std::string& prefix : c.prefixes)
            EXPECT_THAT(text, Contains(AllOf(StartsWith(prefix), EndsWith(std::string(1, prefix.back()) + "..."))));
        ImGuiTestFrame::expectNothingPastRightEdge("##MobileLobby");
    }
}

TEST_F(MobileUITest, GamesShowTheOverlaysInTheirMobileForm)
{
    ScriptedRunningGame game(snarvels_, {0, 1}, /*delayFrames=*/15);
    app_.appMode = OnlineGame;
    app_.game = &game;
    app_.teams = {0, 1};
    app_.disconnected = {false, true};
    app_.serverGameRunning = true;
    // The status window is positioned from its size, so its place is only checked on the second
    // frame.
    frames_.frame(draw_);  // a new window takes its size in its first frame
    EXPECT_THAT(frames_.frame(draw_), HasSubstr("Disconnected:"));
    ImGuiWindow* status = ImGui::FindWindowByName("##ConnectionStatus");
    ASSERT_NE(status, nullptr);
    // The status window is centred horizontally at half the 720-pixel width, and its bottom edge
    // sits on the 1280-pixel bottom of the screen.
    EXPECT_NEAR(status->Pos.x + status->Size.x * 0.5f, 360.0f, 0.5f);
    EXPECT_NEAR(status->Pos.y + status->Size.y, 1280.0f, 0.5f);

    // Without the server's running-game state nobody counts as disconnected.
    app_.serverGameRunning = false;
    EXPECT_THAT(frames_.frame(draw_), HasSubstr("All players connected"));

    // A game finished past its delay shows its result in the brief form and offers the way back to
    // the lobby.
    game.finished = true;
    game.finishedAfterDelay = true;
    game.gameResult = GameResult{115, {{5}, {3}}, 0};
    std::string text = frames_.frame(draw_);
    EXPECT_THAT(text, HasSubstr("score 5 brief"));
    EXPECT_THAT(text, HasSubstr("Return to lobby"));
}

}  // namespace
