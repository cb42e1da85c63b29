/*
 * Tests the scoreboard shown during a Snarvels game: the order of its rows, the score multiplier
 * earned by body length, the text it draws, and its layout on desktop and mobile displays beside
 * the game-over box. The layout cases draw real frames through ImGuiTestFrame, then inspect the
 * Dear ImGui windows by name.
 */
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "Fonts.h"
#include "GameOverlays.h"
#include "ImGuiTestFrame.h"
#include "ScriptedRunningGame.h"
#include "snarvels/SnarvelsGame.h"
#include "snarvels/SnarvelsScoreboard.h"

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

namespace {

TEST(SnarvelsScoreboard, ListsHigherScoresFirstThenLongerBodies)
{
    // Equal scores fall back to body length, so slot 1's 153600 beats slot 0's 128000.
    EXPECT_EQ(scoreboardOrder({300, 300}, {128000, 153600}), (std::vector<size_t>{1, 0}));
    // Slots 1 and 3 tie on both score and length and keep their index order; 20 then ranks above
    // 10.
    EXPECT_EQ(scoreboardOrder({10, 300, 20, 300}, {0, 5, 900, 5}), (std::vector<size_t>{1, 3, 2, 0}));
    // Empty input yields an empty order.
    EXPECT_TRUE(scoreboardOrder({}, {}).empty());
}

TEST(SnarvelsScoreboard, MultiplierGrowsEveryFourHundredPixelsUpToFive)
{
    struct Case {
        int32_t pixels;
        float multiplier;
    };
    // Lengths are pixels times 256. The multiplier adds 0.5 for each whole 400 pixels and stops at
    // 5: 1199 pixels is two steps, giving 2.0, and 3200 pixels is eight steps, giving 5.0.
    const Case cases[] = {{0, 1.0f}, {399, 1.0f}, {400, 1.5f}, {1199, 2.0f}, {1200, 2.5f}, {3200, 5.0f}, {9000, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        EXPECT_EQ(exitMultiplier(c.pixels * 256), c.multiplier);
    }
}

TEST(SnarvelsScoreboard, ShowsNamesScoresTimeAndTheMultiplierAboveOne)
{
    ImGuiTestFrame ui;
    ScoreboardInput input;
    input.names = {"ann", "bo", "cy"};
    input.slots = {0, 1, 2};
    input.scores = {15, 3000, 15};
    input.targetLengths = {128000, 0, 153600};
    // At 99 pixels no step is earned, so the multiplier line stays hidden in the first frame.
    input.localTargetLength = 99 * 256;
    // 125.5 seconds prints as 02:05; the half second is dropped.
    input.remainingMicroseconds = 125'500'000;
    auto draw = [&] { drawScoreboard(ui.fonts(), input); };
    // ann and cy tie at 15, and cy's longer body puts it first.
    EXPECT_THAT(ImGuiTestFrame::lines(ui.frame(draw)),
                ElementsAre("bo: 3000", "cy: 15", "ann: 15", "Time remaining: 02:05"));

    // 400 pixels reach a multiplier of 1.5, which adds a fifth line.
    input.localTargetLength = 400 * 256;
    EXPECT_THAT(ImGuiTestFrame::lines(ui.frame(draw)),
                ElementsAre("bo: 3000", "cy: 15", "ann: 15", "Time remaining: 02:05", "Score multiplier: 1.5"));
}

TEST(SnarvelsScoreboard, LeavesTheGameOverBoxOfFourPlayersInView)
{
    struct Case {
        ImVec2 display;
        bool mobile;
        // The display is too short for the box below the scoreboard: the box covers the scoreboard.
        bool boxCovers;
    };
    const Case cases[] = {
        {ImVec2(1280, 720), false, false},
        {ImVec2(720, 1280), true, false},
        {ImVec2(480, 800), true, false},
        // The mobile interface's default window, too short for both the box and the scoreboard.
        {ImVec2(1280, 720), true, true},
    };
    const std::vector<uint16_t> slots = {0, 1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mobile ? "mobile " : "desktop ") << c.display.x << " x " << c.display.y);
        ImGuiTestFrame ui(c.display);
        const Fonts fonts(c.mobile, /*displayScale=*/1.0f, "data/");
        ScriptedRunningGame game(std::make_shared<SnarvelsGame>(), slots, /*delayFrames=*/15);
        game.gameResult.teamScores = {{1234, 170}, {99, 170000}, {5, 0}, {0, 12}};
        ScoreboardInput input;
        input.names = {"ann", "bo", "cy", "di"};
        input.slots = slots;
        input.scores = {1234, 99, 5, 0};
        input.targetLengths = {128000, 0, 153600, 3};
        input.localTargetLength = 400 * 256;
        std::vector<UIAction> actions;
        // As the client draws them: the interface's overlays, then the game's heads-up display.
        auto draw = [&] {
            drawLocalGameOverlays(fonts, &game, slots, /*localPlayer=*/0, actions, c.mobile);
            drawScoreboard(fonts, input);
        };
        // The scoreboard shows while the game runs, the box once it is over.
        for (bool over : {false, true}) {
            // Three frames in each state let new windows settle their size before the rectangles
            // are read.
            game.finished = game.finishedAfterDelay = over;
            for (int i = 0; i < 3; ++i)
                ui.frame(draw);
        }
        // Both windows are looked up by name in the context left by the last frame.
        ImGuiWindow* boxWindow = ImGui::FindWindowByName("WinnerOverlay");
        ImGuiWindow* boardWindow = ImGui::FindWindowByName("##StatusBar");
        const ImRect box = boxWindow->Rect();
        const ImRect board = boardWindow->Rect();
        EXPECT_EQ(box.Overlaps(board), c.boxCovers)
            << "box from " << box.Min.y << " to " << box.Max.y << ", scoreboard to " << board.Max.y;
        // Where the two overlap, the box must sit higher in display order, drawn over the
        // scoreboard.
        if (c.boxCovers) {
            EXPECT_GT(ImGui::FindWindowDisplayIndex(boxWindow), ImGui::FindWindowDisplayIndex(boardWindow))
                << "the box is behind the scoreboard";
        }
        // Whether or not it overlaps, the box stays fully inside the display.
        EXPECT_TRUE(ImRect(ImVec2(0, 0), c.display).Contains(box)) << "box to " << box.Max.y;
    }
}

TEST(SnarvelsScoreboard, CutsALongNameSoThatEveryLineFitsTheDisplay)
{
    struct Case {
        ImVec2 display;
        bool mobile;
        bool leavesHalf;  // the board leaves at least half the display's width to the game
    };
    const Case cases[] = {
        {ImVec2(1280, 720), false, true}, {ImVec2(720, 1280), true, false}, {ImVec2(400, 700), true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mobile ? "mobile " : "desktop ") << c.display.x);
        ImGuiTestFrame ui(c.display);
        const Fonts fonts(c.mobile, /*displayScale=*/1.0f, "data/");
        ScoreboardInput input;
        // A 99-character name with a seven-digit score forces the cut; it sorts first on its
        // score.
        input.names = {"bo", std::string(99, 'W')};
        input.slots = {0, 1};
        input.scores = {7, 1234567};
        input.targetLengths = {0, 0};
        input.localTargetLength = 400 * 256;
        input.remainingMicroseconds = 65'000'000;
        auto draw = [&] { drawScoreboard(fonts, input); };
        ui.frame(draw);  // a new window fits its content from its second frame on
        // The long line keeps its start and ends in an ellipsis before the score. 65 seconds shows
        // as 01:05.
        EXPECT_THAT(ImGuiTestFrame::lines(ui.frame(draw)),
                    ElementsAre(AllOf(StartsWith("WWW"), EndsWith("W...: 1234567")), "bo: 7", "Time remaining: 01:05",
                                "Score multiplier: 1.5"));
        const ImGuiWindow* board = ImGui::FindWindowByName("##StatusBar");
        // The board's window, and every item in it, stays inside the display.
        EXPECT_TRUE(ImRect(ImVec2(0, 0), c.display).Contains(board->Rect()));
        ImGuiTestFrame::expectNothingPastRightEdge("##StatusBar");
        // Only the desktop case checks that the board takes at most half the width.
        if (c.leavesHalf) {
            EXPECT_LE(board->Rect().GetWidth(), 0.5f * c.display.x);
        }
    }
}

TEST(SnarvelsScoreboard, MissingSmallFontIsAnOutOfRangeError)
{
    ImGuiTestFrame ui;
    Fonts withoutSmall = ui.fonts();
    // Erasing key 0 from a copy of the fonts leaves drawScoreboard without its small font. Its
    // lookup then throws std::out_of_range with the message of map's at, which errorOf catches.
    withoutSmall.fonts.erase(0);
    ScoreboardInput input;
    EXPECT_EQ(errorOf<std::out_of_range>([&] { ui.frame([&] { drawScoreboard(withoutSmall, input); }); }),
              "invalid map<K, T> key")
        << "drawn without its font";
}

}  // namespace
