/*
 * Tests the offline pages, drawn by drawOfflinePages over a fake application state: the main menu,
 * the tutorial list, the recording replay page and the banner sizing. OfflinePages holds the
 * current page. Tests set it directly or reach it by clicking, then read the frame's lines or
 * check the page variant and the actions appended. Items are found by ids built from the windows
 * "MainMenu" and "##Page" and the child "GameResultsList". MainMenuWindowTest draws the menu with
 * a real SDL texture as its banner in two window sizes, to check that every button stays whole
 * below it.
 */
#include <memory>
#include <string>
#include <vector>

#include <SDL3/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "FakeAppState.h"
#include "GameBuilders.h"
#include "GameConfig.h"
#include "GameResult.h"
#include "GameTitles.h"
#include "ImGuiTestFrame.h"
#include "OfflinePages.h"
#include "ScriptedRunningGame.h"
#include "SoftwareRenderer.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

namespace {

// The tutorial game with three tutorials.
class TutorialGame : public ScoreTextGame {
public:
    TutorialGame() : ScoreTextGame(glintmarchTitle) {}
    // Three tutorials, indexed 0 to 2.
    uint16_t tutorialCount() const override { return 3; }
    TutorialInfo tutorialInfo(uint16_t index) const override
    {
        std::string n = std::to_string(index);
        // Each text carries the tutorial's index, so the tests can tell the entries apart, as in
        // "Goal 1".
        return {"Tutorial " + n, "Goal " + n, "Help " + n};
    }
};

// Builds a completed record of co-op challenge 1 for a two-player game named "Fake". It gives one
// id and one slot per name, with ids that differ in their third byte and slots 0, 1 and so on. The
// results are taken as given, so a test may pass fewer results than names.
GameRecord recordOf(const std::vector<std::string>& names, std::vector<std::vector<uint8_t>> results)
{
    GameConfig config;
    config.gameName = "Fake";
    config.type = coopChallenge(1);
    config.minPlayers = config.maxPlayers = 2;
    GameRecord record;
    record.gameConfig = encodeGameConfig(config);
    record.completed = true;
    record.names = names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        record.ids.push_back({0x0A, 0xFF, static_cast<uint8_t>(i), 0, 0, 0, 0, 0});
        record.slots.push_back(static_cast<uint16_t>(i));
    }
    record.reportedResults = std::move(results);
    return record;
}

class OfflinePagesTest : public ::testing::Test {
protected:
    ImGuiTestFrame ui_;
    // The second game is named "Fake", as every record from recordOf is.
    FakeAppState app_{{std::make_shared<TutorialGame>(), std::make_shared<ScoreTextGame>("Fake")}};
    OfflinePages pages_;
    std::vector<UIAction> actions_;
    // A null banner means the menu is drawn with no banner texture.
    ImGuiTestFrame::Draw draw_ = [this] { drawOfflinePages(ui_.fonts(), pages_, nullptr, app_, actions_); };

    static ImGuiID menuButton(const char* label)
    {
        return ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("MainMenu"), label);
    }
    static ImGuiID pageButton(const char* label)
    {
        return ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("##Page"), label);
    }
    static ImGuiID tutorialButton(int index, const char* label)
    {
        // Tutorial buttons are pushed under the tutorial's index inside the page window, so each
        // entry's "Retry" or "Skip" has an id of its own.
        return ImGuiTestFrame::itemId(ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("##Page"), index), label);
    }
    static ImGuiID listItem(const char* label)
    {
        return ImGuiTestFrame::itemId(ImGuiTestFrame::childWindowId("##Page", "GameResultsList"), label);
    }
    static ImGuiID tableRow(int row, const char* label)
    {
        ImGuiID table = listItem("GameResultsTable");
        return ImGuiTestFrame::itemId(ImGuiTestFrame::itemId(table, row), label);
    }

    std::vector<std::string> frameLines() { return ImGuiTestFrame::lines(ui_.frame(draw_)); }
};

TEST_F(OfflinePagesTest, MainMenuShowsVersionAndEntryPoints)
{
    EXPECT_THAT(frameLines(),
                IsSupersetOf({"Game client version 0.1.8", "[ Open getting started page on game website ]",
                              "[ Toggle full screen mode ]", "[ Glintmarch tutorial ]", "[ Credentials setup ]",
                              "[ Connect to server ]", "[ Recording replay ]", "[ Quit to desktop ]"}));
}

TEST_F(OfflinePagesTest, MainMenuButtonsAppendTheirActionsAndChangePages)
{
    // The credentials file enables Connect; ConnectWithoutCredentialsFileIsDisabledWithItsReason
    // covers the case without it.
    app_.hasCredentialsFile = true;
    struct Case {
        const char* button;
        std::vector<std::size_t> actions;
        // pageAfter is the page variant's index: 0 is the main menu, 1 the tutorials, 2 recording
        // replay and 3 credentials setup.
        std::size_t pageAfter;
    };
    const Case cases[] = {
        {"Toggle full screen mode", {UIAction(ToggleFullscreenAction{}).index()}, 0},
        {"Connect to server", {UIAction(ConnectAction{}).index()}, 0},
        {"Quit to desktop", {UIAction(QuitAction{}).index()}, 0},
        {"Glintmarch tutorial", {}, 1},
        {"Recording replay", {UIAction(RefreshRecordingsAction{}).index()}, 2},
        {"Credentials setup", {}, 3},
    };
    for (const Case& c : cases) {
        // Every case starts again from the main menu with no actions.
        pages_.resetToMainMenu();
        actions_.clear();
        ASSERT_TRUE(ui_.click(menuButton(c.button), draw_)) << c.button;
        std::vector<std::size_t> kinds;
        for (const UIAction& action : actions_)
            kinds.push_back(action.index());
        EXPECT_EQ(kinds, c.actions) << c.button;
        EXPECT_EQ(pages_.page().index(), c.pageAfter) << c.button;
        if (auto* replay = std::get_if<RecordingReplayPage>(&pages_.page())) {
            // The replay page always opens with no recording selected.
            EXPECT_EQ(replay->selectedRecording, -1);
        }
    }
}

TEST_F(OfflinePagesTest, ConnectWithoutCredentialsFileIsDisabledWithItsReason)
{
    ASSERT_TRUE(ui_.click(menuButton("Connect to server"), draw_));
    EXPECT_TRUE(actions_.empty());
    EXPECT_THAT(ui_.hover(menuButton("Connect to server"), draw_),
                HasSubstr("Please setup credentials for connection"));
}

TEST_F(OfflinePagesTest, TutorialEntriesShowTheirStateAndButtons)
{
    pages_.page() = TutorialsPage{};
    // Tutorials 1 and 2 have attempts, which turns their "Play" into "Retry" in the cases below.
    app_.progress.attempts = {{1, 2}, {2, 1}};
    struct Case {
        TutorialState state;  // of tutorial 1, which has two attempts
        std::vector<std::string> lines;
        bool hasSkip;
    };
    const Case cases[] = {
        {NotDone, {"Tutorial 1", "Goal 1", "Help 1", "[ Retry ]", "[ Skip ]"}, true},
        {Skipped, {"Tutorial 1", "Goal 1", "Help 1", "Skipped", "[ Retry ]"}, false},
        {Completed, {"Tutorial 1", "Goal 1", "Help 1", "Completed", "[ Play again ]"}, false},
    };
    for (const Case& c : cases) {
        app_.progress.states = {{1, c.state}};
        std::vector<std::string> lines = frameLines();
        ASSERT_EQ(lines.front(), "Glintmarch Tutorial");
        // Tutorial 0 has neither state nor attempts: only "Play".
        std::vector<std::string> first(lines.begin() + 2, lines.begin() + 6);
        EXPECT_EQ(first, (std::vector<std::string>{"Tutorial 0", "Goal 0", "Help 0", "[ Play ]"}));
        std::vector<std::string> second(lines.begin() + 6, lines.begin() + 6 + c.lines.size());
        EXPECT_EQ(second, c.lines);
        // Of the three states, only NotDone offers a Skip button.
        EXPECT_EQ(ui_.locate(tutorialButton(1, "Skip"), draw_).has_value(), c.hasSkip);
    }
}

TEST_F(OfflinePagesTest, TutorialButtonsAskForTheirOwnTutorial)
{
    pages_.page() = TutorialsPage{};
    // Tutorial 2 has one attempt and no state, so it shows "Retry" and "Skip", while tutorial 0
    // shows "Play".
    app_.progress.attempts = {{2, 1}};
    ASSERT_TRUE(ui_.click(tutorialButton(2, "Retry"), draw_));
    ASSERT_TRUE(ui_.click(tutorialButton(2, "Skip"), draw_));
    ASSERT_TRUE(ui_.click(tutorialButton(0, "Play"), draw_));
    ASSERT_EQ(actions_.size(), 3u);
    EXPECT_EQ(std::get<PlayTutorialAction>(actions_[0]).tutorialIndex, 2);
    EXPECT_EQ(std::get<SkipTutorialAction>(actions_[1]).tutorialIndex, 2);
    EXPECT_EQ(std::get<PlayTutorialAction>(actions_[2]).tutorialIndex, 0);

    // Playing or skipping a tutorial leaves the page as it is; only the return button changes it.
    EXPECT_TRUE(std::holds_alternative<TutorialsPage>(pages_.page()));
    ASSERT_TRUE(ui_.click(pageButton("Return to main menu"), draw_));
    EXPECT_TRUE(std::holds_alternative<MainMenuPage>(pages_.page()));
}

TEST_F(OfflinePagesTest, ReplayPageWithoutRecordingsOffersNothingToReplay)
{
    pages_.page() = RecordingReplayPage{};
    EXPECT_THAT(frameLines(),
                IsSupersetOf({"Recording Replay", "No compatible recordings found", "Select a game to show details"}));
    ASSERT_TRUE(ui_.click(listItem("Replay"), draw_));
    // With no recording selected, Replay adds no action, and hovering it gives the reason.
    EXPECT_TRUE(actions_.empty());
    EXPECT_THAT(ui_.hover(listItem("Replay"), draw_), HasSubstr("Please select a game to replay"));
    ASSERT_TRUE(ui_.click(listItem("Back to main menu"), draw_));
    EXPECT_TRUE(std::holds_alternative<MainMenuPage>(pages_.page()));
}

TEST_F(OfflinePagesTest, ReplayPageSelectsARecordingShowsItsDetailsAndReplaysIt)
{
    // The second record's two results differ only in resultBlob's last argument, and that is
    // enough to mark a disagreement.
    std::vector<uint8_t> agreed = resultBlob({{3}, {1}}, 77);
    app_.localRecordingRecords = {recordOf({"Ann", "Bo"}, {agreed, agreed}),
                                  recordOf({"Cy", "Di"}, {agreed, resultBlob({{3}, {1}}, 78)})};
    for (const GameRecord& record : app_.localRecordingRecords)
        app_.localRecordings.emplace_back(std::vector<PackedFrameOrders>{}, record);
    pages_.page() = RecordingReplayPage{};

    std::string text = ui_.frame(draw_);
    EXPECT_THAT(text, HasSubstr("Completed"));
    EXPECT_THAT(text, HasSubstr("Desynch or disagreement"));

    // Clicking row 1 selects recording 1, whose details then show the disagreement.
    ASSERT_TRUE(ui_.click(tableRow(1, "Co-op"), draw_));
    EXPECT_EQ(std::get<RecordingReplayPage>(pages_.page()).selectedRecording, 1);
    EXPECT_THAT(ImGuiTestFrame::lines(ui_.frame(draw_)), Contains("Desynch or disagreement about results!"));

    ASSERT_TRUE(ui_.click(tableRow(0, "Co-op"), draw_));
    std::vector<std::string> lines = ImGuiTestFrame::lines(ui_.frame(draw_));
    // The match sentence wraps, so "results" comes on a line of its own.
    EXPECT_THAT(lines,
                IsSupersetOf({"Co-op or single player challenge, with fixed settings",
                              "Challenge description: Pair on B", "Allowed player counts: 2", "Delay frames: 15",
                              "No teams.", "Result and end state checksums match, across 2 reported", "results",
                              "green  (Ann): score 3", "blue  (Bo): score 1"}));
    EXPECT_THAT(lines, Not(Contains("Select a game to show details")));

    ASSERT_TRUE(ui_.click(listItem("Replay"), draw_));
    // Replay sends the index of the selected recording.
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_EQ(std::get<ReplayRecordingAction>(actions_[0]).index, 0);
}

TEST_F(OfflinePagesTest, ARecordingWithFewerResultsThanPlayersShowsTheMissingOneAsNotReported)
{
    // There are two players but one result, so Bo, who has no result, is listed as abandoned or
    // disconnected.
    app_.localRecordingRecords = {recordOf({"Ann", "Bo"}, {resultBlob({{3}, {1}}, 77)})};
    app_.localRecordings.emplace_back(std::vector<PackedFrameOrders>{}, app_.localRecordingRecords[0]);
    pages_.page() = RecordingReplayPage{};
    ui_.frame(draw_);

    ASSERT_TRUE(ui_.click(tableRow(0, "Co-op"), draw_));
    std::vector<std::string> lines;
    // Drawing must cope with fewer results than slots, without an out-of-range throw.
    ASSERT_NO_THROW(lines = ImGuiTestFrame::lines(ui_.frame(draw_)));
    EXPECT_THAT(lines, IsSupersetOf({"Bo (abandoned or disconnected)", "Single result reported:"}));
}

TEST_F(OfflinePagesTest, EveryRowOfRecordingsWiderThanTheListCanBeSelected)
{
    // Names that take the players column past the list's width, so that it scrolls across.
    const std::string longName(14, 'W');
    for (int k = 0; k < 5; ++k) {
        // Each record has two empty results, one for each player.
        app_.localRecordingRecords.push_back(recordOf({longName, longName + std::to_string(k)}, {{}, {}}));
        app_.localRecordings.emplace_back(std::vector<PackedFrameOrders>{}, app_.localRecordingRecords.back());
    }
    pages_.page() = RecordingReplayPage{};
    ui_.frame(draw_);
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(ui_.click(tableRow(k, "Co-op"), draw_)) << k;
        EXPECT_EQ(std::get<RecordingReplayPage>(pages_.page()).selectedRecording, k)
            << "a click in the middle of row " << k;
    }
    const ImGuiTable* table = ImGui::TableFindByID(listItem("GameResultsTable"));
    // The table is looked up by its id inside the list child, to read its inner window's scroll
    // bars.
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->InnerWindow->ScrollbarX) << "the names are wider than the list";
    EXPECT_FALSE(table->InnerWindow->ScrollbarY) << "five rows leave the page room to show them all";
}

TEST_F(OfflinePagesTest, ManyRecordingsScrollInTheTableAboveWholeButtons)
{
    // 35 recordings already overflow the table, and 400 check that the buttons stay put with a
    // much longer list.
    for (std::size_t count : {35u, 400u}) {
        SCOPED_TRACE(testing::Message() << count << " recordings");
        app_.localRecordingRecords.assign(count, recordOf({"Ann", "Bo"}, {{}, {}}));
        app_.localRecordings.assign(count, Recording({}, app_.localRecordingRecords.front()));
        pages_.page() = RecordingReplayPage{};
        ui_.frame(draw_);
        // The second frame is checked, after the first has measured the table and the buttons.
        ui_.frame(draw_);

        const ImGuiWindow* list = ImGui::FindWindowByID(ImGuiTestFrame::childWindowId("##Page", "GameResultsList"));
        ASSERT_NE(list, nullptr);
        for (const char* button : {"Replay", "Back to main menu"}) {
            std::optional<ImRect> rect = ui_.bounds(listItem(button), draw_);
            ASSERT_TRUE(rect.has_value()) << button;
            // The buttons lie wholly inside the list's visible area, because the table takes only
            // the height left above them.
            EXPECT_TRUE(list->InnerClipRect.Contains(*rect)) << button << " is whole";
        }
        EXPECT_FALSE(list->ScrollbarY) << "only the table scrolls";
        const ImGuiTable* table = ImGui::TableFindByID(listItem("GameResultsTable"));
        ASSERT_NE(table, nullptr);
        EXPECT_TRUE(table->InnerWindow->ScrollbarY);
    }
}

TEST_F(OfflinePagesTest, PageStaysUntilReset)
{
    // The credentials buffer is marked before the page changes, to see whether the reset keeps it.
    pages_.credentialsText()[0] = 'x';
    ASSERT_TRUE(ui_.click(menuButton("Glintmarch tutorial"), draw_));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frameLines().front(), "Glintmarch Tutorial");
    pages_.resetToMainMenu();
    EXPECT_TRUE(std::holds_alternative<MainMenuPage>(pages_.page()));
    // Resetting to the main menu changes the page but keeps the typed credentials text.
    EXPECT_EQ(pages_.credentialsText()[0], 'x');
}

TEST(OfflinePagesBannerDrawSizeTest, FitsTheWidthSixtyFivePercentOfTheHeightAndTheRoomLeft)
{
    struct Case {
        ImVec2 banner;
        float room;
        ImVec2 drawn;
    };
    // Traced for a 1280 x 720 window. 2560 x 400 halves to 1280 x 200. 400 x 1000 is held to 65%
    // of 720, that is 468 high, which makes it 187.2 wide. 640 x 100 grows to 1280 x 200. With 100
    // of room, 800 x 200 is held to 100 high and so 400 wide. No room, or negative room, gives 0 x
    // 0.
    const Case cases[] = {
        {{2560, 400}, 720, {1280, 200}}, {{400, 1000}, 720, {187.2f, 468}}, {{640, 100}, 720, {1280, 200}},
        {{800, 200}, 100, {400, 100}},   {{800, 200}, 0, {0, 0}},           {{800, 200}, -50, {0, 0}},
    };
    for (const Case& c : cases) {
        ImVec2 drawn = bannerDrawSize(c.banner, ImVec2(1280, 720), c.room);
        EXPECT_NEAR(drawn.x, c.drawn.x, 0.01f) << c.room;
        EXPECT_NEAR(drawn.y, c.drawn.y, 0.01f) << c.room;
    }
}

// A window size, and whether the main menu's banner must give up height there for the buttons.
struct MenuWindow {
    ImVec2 size;
    bool bannerShrinks;
};

// The main menu with an 800 x 200 banner, as the client's, in a window of the given size.
class MainMenuWindowTest : public ::testing::TestWithParam<MenuWindow> {
protected:
    // Fails the test with SDL's message when the texture could not be made.
    void SetUp() override { ASSERT_NE(banner_, nullptr) << SDL_GetError(); }
    void TearDown() override { SDL_DestroyTexture(banner_); }

    // Where the frame drew the banner; empty when it did not.
    ImRect bannerRect() const
    {
        // The texture is turned into an ImTextureID so that textureRect can find the quad drawn
        // with it in the "MainMenu" window.
        const auto texture = static_cast<ImTextureID>(reinterpret_cast<intptr_t>(banner_));
        return ImGuiTestFrame::textureRect("MainMenu", texture).value_or(ImRect());
    }

    ImGuiTestFrame ui_{GetParam().size};
    // The renderer exists only to create the banner texture. It is declared before banner_, so
    // that it is built first.
    SoftwareRenderer window_{/*width=*/8, /*height=*/8};
    SDL_Texture* banner_ =
        SDL_CreateTexture(window_.renderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, /*w=*/800, /*h=*/200);
    FakeAppState app_;
    OfflinePages pages_;
    std::vector<UIAction> actions_;
    ImGuiTestFrame::Draw draw_ = [this] { drawOfflinePages(ui_.fonts(), pages_, banner_, app_, actions_); };
};

TEST_P(MainMenuWindowTest, EveryButtonIsWholeBelowTheBanner)
{
    // The menu measures itself in its first frame; a scroll bar follows the previous frame's content.
    ui_.frame(draw_);
    ui_.frame(draw_);
    std::optional<ImRect> quit =
        ui_.bounds(ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("MainMenu"), "Quit to desktop"), draw_);
    ASSERT_TRUE(quit.has_value());
    const ImGuiWindow* menu = ImGui::FindWindowByName("MainMenu");
    EXPECT_TRUE(menu->InnerClipRect.Contains(*quit)) << "Quit to desktop from " << quit->Min.y << " to " << quit->Max.y;
    EXPECT_FALSE(menu->ScrollbarY);

    const ImRect banner = bannerRect();
    // A huge height limit leaves only the width and 65% rules. That gives the banner's whole size:
    // 1280 x 320 at 1280 x 720, and 1024 x 256 at 1024 x 600.
    const ImVec2 whole = bannerDrawSize(ImVec2(800, 200), GetParam().size, /*mostHeight=*/1e9f);
    // The banner must end above the first pixel of the last button.
    EXPECT_LE(banner.Max.y, quit->Min.y);
    if (GetParam().bannerShrinks) {
        EXPECT_LT(banner.GetHeight(), whole.y);
        EXPECT_GT(banner.GetHeight(), 0.5f * whole.y) << "the banner gives up only the height the buttons need";
    } else {
        EXPECT_NEAR(banner.GetWidth(), whole.x, 0.5f);
        EXPECT_NEAR(banner.GetHeight(), whole.y, 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainMenuWindowTest,
                         ::testing::Values(MenuWindow{ImVec2(1280, 720), false}, MenuWindow{ImVec2(1024, 600), true}),
                         [](const ::testing::TestParamInfo<MenuWindow>& window) {
                             // Names each instance by its window size, such as "1280x720".
                             return std::to_string(static_cast<int>(window.param.size.x)) + "x" +
                                 std::to_string(static_cast<int>(window.param.size.y));
                         });

}  // namespace
