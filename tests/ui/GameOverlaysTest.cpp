/*
 * Tests the in-game overlays by drawing them with a scripted running game and reading back the
 * text, window geometry, clicked actions and rendered pixels. Each drawing appends any clicked
 * action to the fixture's actions list, and the scripted game's fields are set between frames to
 * steer which overlays show. Covered here are the waiting overlay's stall thresholds, the
 * connection status box's lines, colour, button and placement, and the winner overlay's ordering
 * and buttons. Layout is also checked on a small display under a tall heads-up bar, along with the
 * team ordering helper and the winner border's colour.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer3.h>
#include <imgui_internal.h>

#include "AppFixture.h"
#include "Fonts.h"
#include "GameOverlays.h"
#include "ImGuiHelpers.h"
#include "ImGuiTestFrame.h"
#include "ScriptedRunningGame.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class GameOverlaysTest : public ::testing::Test {
protected:
    // One shared game definition serves every scripted game that a test builds.
    std::shared_ptr<IGame> definition_ = std::make_shared<ScoreTextGame>();
    ImGuiTestFrame ui_;
    std::vector<UIAction> actions_;

    ImGuiTestFrame::Draw overlays(ScriptedRunningGame& game, std::vector<uint16_t> slots,
                                  std::vector<bool> disconnected, int stalled = 0, bool mobile = false)
    {
        // The game is captured by reference, so fields a test changes on it between frames show in
        // the next drawing. The other arguments are copied into the closure.
        return [this, &game, slots, disconnected, stalled, mobile] {
            drawGameOverlays(ui_.fonts(), &game, slots, 0, disconnected, stalled, actions_, mobile);
        };
    }

    static ImGuiID statusButton(const char* label)
    {
        // Button IDs are hashed from the status window's ID and the label, so the test can click a
        // button without first locating it on screen.
        return ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("##ConnectionStatus"), label);
    }
};

TEST_F(GameOverlaysTest, WaitingOverlayAllowsLongerStallsWithinTheDelayFrames)
{
    struct Case {
        uint32_t frame;
        int stalled;
        bool waiting;
    };
    // Scripted with 15 as its last argument, frames up to 15 show the overlay only for stalls
    // above 180, while later frames show it above 60. For example, frame 10 with 180 stalled shows
    // nothing, but frame 16 with 61 stalled waits.
    for (Case c : {Case{100, 60, false}, Case{100, 61, true}, Case{10, 61, false}, Case{10, 180, false},
                   Case{10, 181, true}, Case{15, 180, false}, Case{16, 61, true}}) {
        ScriptedRunningGame game(definition_, {0, 1}, 15);
        game.frame = c.frame;
        std::string text = ui_.frame(overlays(game, {0, 1}, {false, false}, c.stalled));
        EXPECT_EQ(text.find("Waiting for players") != std::string::npos, c.waiting)
            << "frame " << c.frame << ", stalled " << c.stalled;
    }
}

TEST_F(GameOverlaysTest, WaitingOverlayOfASinglePlayerWaitsForTheServer)
{
    // With a single slot, a long stall is blamed on the server rather than on other players.
    ScriptedRunningGame game(definition_, {0}, 15);
    std::string text = ui_.frame(overlays(game, {0}, {false}, 61));
    EXPECT_THAT(text, HasSubstr("Waiting for server"));
    EXPECT_THAT(text, Not(HasSubstr("Waiting for players")));
}

TEST_F(GameOverlaysTest, ConnectionStatusNamesDisconnectedSlotsAndOffersTheMatchingButton)
{
    struct Case {
        std::vector<uint16_t> slots;
        std::vector<bool> disconnected;
        bool finished;
        std::vector<std::string> lines;
        const char* button;
        std::size_t action;
    };
    // Actions are compared by the index of their variant alternative. "Abort game now" on a game
    // that is ending still yields the abandon action.
    const std::size_t abandon = UIAction(AbandonGameAction{}).index();
    const std::size_t endNow = UIAction(EndGameNowAction{}).index();
    // Each slot is named by its own colour, so slot 3 disconnected reads "purple". With two
    // players, one gone offers "End game now", but with three players one gone still offers
    // "Abandon game".
    const Case cases[] = {
        {{0, 1}, {false, false}, false, {"All players connected", "[ Abandon game ]"}, "Abandon game", abandon},
        {{0, 1}, {false, true}, false, {"Disconnected:", "blue", "[ End game now ]"}, "End game now", endNow},
        {{2, 3}, {false, true}, false, {"Disconnected:", "purple", "[ End game now ]"}, "End game now", endNow},
        {{0, 1, 3},
         {false, true, false},
         false,
         {"Disconnected:", "blue", "[ Abandon game ]"},
         "Abandon game",
         abandon},
        {{0, 1},
         {false, false},
         true,
         {"All players connected", "(Game is ending)", "[ Abort game now ]"},
         "Abort game now",
         abandon},
    };
    for (const Case& c : cases) {
        ScriptedRunningGame game(definition_, c.slots, 15);
        game.finished = c.finished;
        auto draw = overlays(game, c.slots, c.disconnected);
        EXPECT_EQ(ImGuiTestFrame::lines(ui_.frame(draw)), c.lines);
        // The box turns dark red while anybody is disconnected.
        bool anyDisconnected = std::find(c.disconnected.begin(), c.disconnected.end(), true) != c.disconnected.end();
        // The colour of the box's first vertex is taken as its background fill.
        ImU32 background = ImGui::FindWindowByName("##ConnectionStatus")->DrawList->VtxBuffer[0].col;
        EXPECT_EQ(background == ImGui::ColorConvertFloat4ToU32(disconnectedBackground), anyDisconnected);
        actions_.clear();
        // The click needs the same draw closure so that the button exists in the frames the click
        // spans.
        ASSERT_TRUE(ui_.click(statusButton(c.button), draw)) << c.button;
        ASSERT_EQ(actions_.size(), 1u) << c.button;
        EXPECT_EQ(actions_[0].index(), c.action) << c.button;
    }
}

TEST_F(GameOverlaysTest, LocalOverlaysOfASinglePlayerOfferToEndTheGame)
{
    ScriptedRunningGame game(definition_, {0}, 15);
    auto draw = [&] { drawLocalGameOverlays(ui_.fonts(), &game, {0}, 0, actions_, false); };
    EXPECT_THAT(ImGuiTestFrame::lines(ui_.frame(draw)), ElementsAre("Single player", "[ End game now ]"));
    ASSERT_TRUE(ui_.click(statusButton("End game now"), draw));
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<EndGameNowAction>(actions_[0]));
}

TEST_F(GameOverlaysTest, ConnectionStatusSitsBottomRightOnDesktopAndBottomCentreOnMobile)
{
    ScriptedRunningGame game(definition_, {0, 1}, 15);
    for (bool mobile : {false, true}) {
        // A window fitted to its content takes its size in its second frame.
        ui_.frame(overlays(game, {0, 1}, {false, false}, 0, mobile));
        // A second frame is drawn because a window fitted to its content takes its size only then.
        // Bottom, right and centre are measured against the 1280 by 720 display.
        ui_.frame(overlays(game, {0, 1}, {false, false}, 0, mobile));
        ImGuiWindow* window = ImGui::FindWindowByName("##ConnectionStatus");
        ASSERT_NE(window, nullptr);
        float right = window->Pos.x + window->Size.x;
        float centre = window->Pos.x + window->Size.x * 0.5f;
        EXPECT_FLOAT_EQ(window->Pos.y + window->Size.y, 720.0f);
        EXPECT_NEAR(mobile ? centre : right, mobile ? 640.0f : 1280.0f, 0.5f);
    }
}

TEST_F(GameOverlaysTest, WinnerOverlayListsTeamsBestFirstAndNamesTheWinner)
{
    struct Case {
        std::vector<uint16_t> slots;
        std::vector<std::vector<int64_t>> scores;
        std::vector<std::string> lines;
    };
    // Teams are listed best first, so {3, 1, 0} beats its prefix {3, 1}. Equal scores keep index
    // order, so green comes first and the game reads as tied. A single score list gives no winner
    // line at all.
    const Case cases[] = {
        {{0, 1},
         {{3, 1}, {3, 1, 0}},
         {"Game Over", "Results", "blue:", "score 3 1 0", "green:", "score 3 1", "Winner: blue!",
          "[ Return to lobby ]"}},
        {{0, 1},
         {{5}, {5}},
         {"Game Over", "Results", "green:", "score 5", "blue:", "score 5", "Tied game!", "[ Return to lobby ]"}},
        {{0, 1}, {{7}}, {"Game Over", "Results", "green:", "score 7 team", "[ Return to lobby ]"}},
        {{0}, {{2, -40}}, {"Game Over", "Results", "green:", "score 2 -40", "[ Return to lobby ]"}},
    };
    for (const Case& c : cases) {
        ScriptedRunningGame game(definition_, c.slots, 15);
        game.finished = game.finishedAfterDelay = true;
        game.gameResult.teamScores = c.scores;
        // A stall of 500 would otherwise show the waiting box. Once the game is over, no waiting
        // box appears.
        auto draw = overlays(game, c.slots, std::vector<bool>(c.slots.size(), false), 500);
        // Nobody is disconnected and the game is over: no status box and no waiting box.
        EXPECT_EQ(ImGuiTestFrame::lines(ui_.frame(draw)), c.lines);
    }
}

TEST_F(GameOverlaysTest, WinnerOverlayReturnsToTheLobbyAndKeepsTheStatusOfDisconnectedPlayers)
{
    ScriptedRunningGame game(definition_, {0, 1}, 15);
    game.finished = game.finishedAfterDelay = true;
    game.gameResult.teamScores = {{1}, {2}};
    // The second slot is disconnected.
    auto draw = overlays(game, {0, 1}, {false, true});
    std::string text = ui_.frame(draw);
    EXPECT_NE(ImGui::FindWindowByName("##ConnectionStatus"), nullptr);
    EXPECT_TRUE(ImGui::FindWindowByName("##ConnectionStatus")->Active);
    // The status window is still drawn and active under the winner overlay, but its
    // "Disconnected:" line is absent from the captured text.
    EXPECT_THAT(ImGuiTestFrame::lines(text), Not(Contains("Disconnected:")));
    ASSERT_TRUE(ui_.click(ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("WinnerOverlay"), "Return to lobby"), draw));
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ReturnToLobbyAction>(actions_[0]));
}

TEST_F(GameOverlaysTest, MobileWinnerOverlayAsksForBriefScores)
{
    ScriptedRunningGame game(definition_, {0, 1}, 15);
    game.finished = game.finishedAfterDelay = true;
    game.gameResult.teamScores = {{4}, {1}};
    EXPECT_THAT(ui_.frame(overlays(game, {0, 1}, {false, false}, 0, true)), HasSubstr("score 4 brief"));
}

// A game's heads-up bar on the top edge, as tall as a scoreboard of four players below the
// interface's corner windows: too tall for a box of four teams to rest below it.
void headsUpBar()
{
    // The bar is 1000 by 200, centred on the top edge and re-sized each frame to fit its dummy
    // content.
    const ImVec2 size(1000.0f, 200.0f);
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x * 0.5f, 0.0f), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowSize(autoSize, ImGuiCond_Always);
    ImGui::Begin("##StatusBar", nullptr, hudWindowFlags);
    ImGui::Dummy(size);
    ImGui::End();
}

TEST_F(GameOverlaysTest, BoxesAndTheirButtonsStayOnA1024By600DisplayForUpToFourPlayers)
{
    const ImVec2 display(1024.0f, 600.0f);
    // The display is shrunk from the default for this test only, to 1024 by 600.
    ImGui::GetIO().DisplaySize = display;
    struct Box {
        bool over;
        const char* window;
        const char* button;
    };
    const Box status{false, "##ConnectionStatus", "End game now"};
    const Box winner{true, "WinnerOverlay", "Return to lobby"};
    struct Case {
        uint16_t players;
        Box box;
        // The display has no room for the box below the bar: the box covers the bar.
        bool coversBar;
    };
    const Case cases[] = {
        {2, status, false}, {2, winner, true},  {3, status, false},
        {3, winner, true},  {4, status, false}, {4, winner, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, " << c.box.window);
        std::vector<uint16_t> slots;
        std::vector<bool> othersGone;
        // Every slot but the local slot 0 is disconnected, so the status box offers "End game
        // now".
        for (uint16_t p = 0; p < c.players; ++p) {
            slots.push_back(p);
            othersGone.push_back(p != 0);
        }
        ScriptedRunningGame game(definition_, slots, 15);
        // Long negative scores widen each team's line, which tests whether the box still fits.
        for (uint16_t t = 0; t < c.players; ++t)
            game.gameResult.teamScores.push_back({t, -123456});
        // As in a frame of the client: the interface, then the game's heads-up display.
        auto draw = [&] {
            drawGameOverlays(ui_.fonts(), &game, slots, 0, othersGone, 0, actions_, false);
            headsUpBar();
        };
        // As in the client, the game runs, with its bar, before it is over.
        for (bool over : {false, c.box.over}) {
            game.finished = game.finishedAfterDelay = over;
            // Three frames for each phase let auto-sized windows settle before their rectangles
            // are measured.
            for (int frame = 0; frame < 3; ++frame)
                ui_.frame(draw);
        }
        ImGuiTestFrame::expectWholeOnDisplay(c.box.window);
        ImGuiWindow* box = ImGui::FindWindowByName(c.box.window);
        ImGuiWindow* bar = ImGui::FindWindowByName("##StatusBar");
        EXPECT_EQ(box->Rect().Overlaps(bar->Rect()), c.coversBar)
            << "box from " << box->Rect().Min.y << ", bar to " << bar->Rect().Max.y;
        if (c.coversBar) {
            // A higher display index means the box is drawn after the bar and so lies on top of
            // it.
            EXPECT_GT(ImGui::FindWindowDisplayIndex(box), ImGui::FindWindowDisplayIndex(bar))
                << "the box is behind the bar";
        }
        actions_.clear();
        ASSERT_TRUE(ui_.click(ImGuiTestFrame::itemId(ImGuiTestFrame::windowId(c.box.window), c.box.button), draw));
        EXPECT_EQ(actions_.size(), 1u) << c.box.button;
    }
}

TEST(GameOverlaysTeamOrderTest, SortsBestFirstWithPrefixesLesserAndTiesInIndexOrder)
{
    struct Case {
        std::vector<std::vector<int64_t>> scores;
        std::vector<std::size_t> order;
    };
    // Scores compare element by element, and a prefix ranks below any longer list that extends it.
    // In the third case {0} beats both lists starting with -1, and {-1, 10} beats {-1, 9}. An
    // empty list ranks below {0}, and no teams gives an empty order.
    const Case cases[] = {
        {{{3, 1}, {3, 1, 0}}, {1, 0}},
        {{{5}, {5}, {6}}, {2, 0, 1}},
        {{{-1, 9}, {0}, {-1, 10}}, {1, 2, 0}},
        {{{}, {0}}, {1, 0}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(teamsInWinnerOrder(c.scores), c.order);
}

struct Rgb {
    int r, g, b;
};

// Draws the winner overlay of a finished game and reads the middle of its top border.
Rgb winnerBorder(std::vector<std::vector<int64_t>> scores)
{
    TestDataFolder data;
    auto app = makeHeadlessApp(data);
    Fonts fonts(false, 1.0f, data.folder().c_str());
    std::shared_ptr<IGame> definition = std::make_shared<ScoreTextGame>();
    ScriptedRunningGame game(definition, {0, 1}, 15);
    game.finished = game.finishedAfterDelay = true;
    game.gameResult.teamScores = std::move(scores);
    std::vector<UIAction> actions;
    ImVec2 pos, size;
    // Three frames let the auto-sized overlay reach its final position and size before the probe
    // point is chosen.
    for (int frame = 0; frame < 3; ++frame) {
        app->beginFrame({0, 0, 0});
        drawGameOverlays(fonts, &game, {0, 1}, 0, {false, false}, 0, actions, false);
        ImGuiWindow* window = ImGui::FindWindowByName("WinnerOverlay");
        pos = window->Pos;
        size = window->Size;
        ImGui::Render();
        ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), app->renderer_);
        // The last frame is not presented before the read, so its drawing is still in the render
        // target when the pixel is read back.
        if (frame < 2)
            SDL_RenderPresent(app->renderer_);
    }
    // The probe is one pixel below the window's top edge, at its horizontal middle.
    SDL_Rect probe{static_cast<int>(pos.x + size.x / 2), static_cast<int>(pos.y) + 1, 1, 1};
    SDL_Surface* pixels = SDL_RenderReadPixels(app->renderer_, &probe);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_ReadSurfacePixel(pixels, 0, 0, &r, &g, &b, &a);
    SDL_DestroySurface(pixels);
    // Presents the frame that was kept back for reading.
    SDL_RenderPresent(app->renderer_);
    return {r, g, b};
}

TEST(GameOverlaysPixelsTest, WinnerBorderTakesTheWinningTeamsColourOrGreyForATie)
{
    struct Case {
        std::vector<std::vector<int64_t>> scores;
        Rgb expected;
    };
    const Case cases[] = {
        {{{1}, {4}}, {0, 128, 255}},    // blue, team 1, wins
        {{{4}, {1}}, {0, 255, 128}},    // green, team 0, wins
        {{{5}, {5}}, {102, 102, 102}},  // a tie: grey
    };
    for (const Case& c : cases) {
        Rgb seen = winnerBorder(c.scores);
        // Each channel may differ from the expected colour by up to 3.
        EXPECT_NEAR(seen.r, c.expected.r, 3);
        EXPECT_NEAR(seen.g, c.expected.g, 3);
        EXPECT_NEAR(seen.b, c.expected.b, 3);
    }
}

}  // namespace
