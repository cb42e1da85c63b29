/*
 * Tests the skyvanes HUD by drawing it inside headless ImGui frames from ImGuiTestFrame and
 * comparing the text lines each frame returns. The tests also look up the drawn windows
 * ("##StatusBar" and "##TeamInfo") and check their position and size. For the status bar they also
 * check the vertices in its draw list, which show the bar fills and whether the lock text is
 * visible. Several tests draw two or three frames before measuring, so that an auto-fitted
 * window's size, which ImGui takes from earlier frames, has settled.
 */
#include "skyvanes/SkyvanesHud.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "ImGuiTestFrame.h"
#include "skyvanes/SkyvanesTuning.h"

namespace {

using Lines = std::vector<std::string>;

// Two ships at 500 and 120 health in slots 2 and 0, with 39 missiles. The maxima shown as "/500"
// and "/40" are not set here, so they come from the HUD's own side.
SkyvanesStatus twoShips()
{
    SkyvanesStatus status;
    status.health = {500, 120};
    status.slots = {2, 0};
    status.missiles = 39;
    return status;
}

TEST(SkyvanesHud, StatusBarShowsHealthMissilesAndTheLock)
{
    ImGuiTestFrame ui;
    SkyvanesStatus status = twoShips();
    EXPECT_EQ(ImGuiTestFrame::lines(ui.frame([&] { SkyvanesHud::drawStatusBar(status); })),
              (Lines{"Health:  500/500 120/500", "Missiles:  39/40", "No target locked"}));
    // Slot 3 belongs to neither ship in this status, yet the lock line still names it as purple.
    // Only the last line is checked.
    status.lockedSlot = 3;
    EXPECT_EQ(ImGuiTestFrame::lines(ui.frame([&] { SkyvanesHud::drawStatusBar(status); })).back(),
              "Target lock on  purple");
    // Looks up the window the last frame drew, so its geometry is from the lock frame.
    ImGuiWindow* window = ImGui::FindWindowByName("##StatusBar");
    ASSERT_NE(window, nullptr);
    // Centred at the top of the window.
    EXPECT_EQ(window->Pos.y, 0.0f);
    // The window's horizontal centre is compared with 640 and its width with 1280, taken as half
    // and the whole of the default test display's width.
    EXPECT_NEAR(window->Pos.x + window->Size.x * 0.5f, 640.0f, 1.0f);
    EXPECT_LT(window->Size.x, 1280.0f);
}

TEST(SkyvanesHud, FourShipsFitIntoA1280PixelWindow)
{
    ImGuiTestFrame ui;
    SkyvanesStatus status;
    status.health = {500, 500, 500, 500};
    status.slots = {0, 1, 2, 3};
    // A second frame lets the auto-fitted width catch up with four ships' worth of content before
    // it is measured.
    for (int i = 0; i < 2; ++i)
        ui.frame([&] { SkyvanesHud::drawStatusBar(status); });
    EXPECT_LE(ImGui::FindWindowByName("##StatusBar")->Size.x, 1280.0f);
}

TEST(SkyvanesHud, StatusBarNarrowsItsBarsToKeepEveryShipOnTheDisplay)
{
    struct Case {
        ImVec2 display;
        std::size_t ships;
        Lines health;
    };
    const Case cases[] = {
        {ImVec2(1024.0f, 600.0f), 2, {"Health:  500/500 444/500"}},
        {ImVec2(1024.0f, 600.0f), 3, {"Health:  500/500 444/500 37/500"}},
        {ImVec2(1024.0f, 600.0f), 4, {"Health:  500/500 444/500 37/500 0/500"}},
        // Bars narrow only so far: then the ships take another line.
        {ImVec2(640.0f, 480.0f), 4, {"Health:  500/500 444/500", "37/500 0/500"}},
    };
    // Ship i gets the health at index i and slot i, so the three-ship case shows 500, 444 and 37.
    const int32_t health[] = {500, 444, 37, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.display.x << " x " << c.display.y << ", " << c.ships << " ships");
        ImGuiTestFrame ui(c.display);
        SkyvanesStatus status;
        for (std::size_t i = 0; i < c.ships; ++i) {
            status.health.push_back(health[i]);
            status.slots.push_back(static_cast<uint16_t>(i));
        }
        std::string text;
        for (int frame = 0; frame < 3; ++frame)
            text = ui.frame([&] { SkyvanesHud::drawStatusBar(status); });
        Lines expected = c.health;
        // Every case ends with the same two lines: the missile count defaults to 0, and no lock is
        // set.
        expected.insert(expected.end(), {"Missiles:  0/40", "No target locked"});
        EXPECT_EQ(ImGuiTestFrame::lines(text), expected);
        ImGuiTestFrame::expectWholeOnDisplay("##StatusBar");
    }
}

// Where the last frame drew the status bar's bars: the frames that every bar fills in the frame
// colour, in drawing order. Needs plain fills, whose vertices lie on a shape's edges and share its
// colour.
std::vector<ImRect> drawnBars()
{
    const ImU32 frameColour = ImGui::GetColorU32(ImGuiCol_FrameBg);
    std::vector<ImRect> bars;
    // Consecutive frame-coloured vertices form one bar, so inBar remembers whether the previous
    // vertex already belonged to a run.
    bool inBar = false;
    for (const ImDrawVert& vertex : ImGui::FindWindowByName("##StatusBar")->DrawList->VtxBuffer) {
        // The first frame-coloured vertex after any other colour opens a new rectangle at that
        // point.
        if (vertex.col == frameColour && !inBar)
            bars.emplace_back(vertex.pos, vertex.pos);
        inBar = vertex.col == frameColour;
        // Each vertex of the run widens the rectangle. For example, colours F F F F X F F F F give
        // two bars of four corners each.
        if (inBar)
            bars.back().Add(vertex.pos);
    }
    return bars;
}

TEST(SkyvanesHud, StatusBarKeepsFullBarsWhereTheyFit)
{
    ImGuiTestFrame ui;
    // Plain fills, as drawnBars reads them.
    ImGui::GetStyle().AntiAliasedFill = false;
    SkyvanesStatus status;
    // Four ships at full health on the default display: unlike the 1024-wide cases, nothing needs
    // narrowing here.
    status.health.assign(4, SkyvanesTuning::shipHealth);
    status.slots = {0, 1, 2, 3};
    for (int frame = 0; frame < 3; ++frame)
        ui.frame([&] { SkyvanesHud::drawStatusBar(status); });
    const std::vector<ImRect> bars = drawnBars();
    // Every ship's health bar, then the missiles' bar.
    ASSERT_EQ(bars.size(), status.health.size() + 1);
    for (const ImRect& bar : bars)
        EXPECT_EQ(bar.GetWidth(), SkyvanesHud::fullBarWidth) << "bar from " << bar.Min.x;
    ImGuiTestFrame::expectWholeOnDisplay("##StatusBar");
}

TEST(SkyvanesHud, AWarnedLockBlinksFourTimesASecond)
{
    ImGuiTestFrame ui;
    SkyvanesStatus status = twoShips();
    status.lockedSlot = 1;
    status.lockWarning = true;
    // Transparent text adds no shapes: the hidden frames draw fewer vertices.
    std::vector<int> vertices;
    // Over 60 frames, the count of frames with fewer vertices than the most must lie between 25
    // and 35, about half of them.
    for (int frame = 0; frame < 60; ++frame) {
        ui.frame([&] { SkyvanesHud::drawStatusBar(status); });
        vertices.push_back(ImGui::FindWindowByName("##StatusBar")->DrawList->VtxBuffer.Size);
    }
    // The largest count is taken as a frame where the lock text is visible.
    const int shown = *std::max_element(vertices.begin(), vertices.end());
    const auto hidden = std::count_if(vertices.begin(), vertices.end(), [shown](int n) { return n < shown; });
    EXPECT_GE(hidden, 25);
    EXPECT_LE(hidden, 35);
    // Without the warning the lock must stay visible: every frame draws the full vertex count.
    status.lockWarning = false;
    for (int frame = 0; frame < 20; ++frame) {
        ui.frame([&] { SkyvanesHud::drawStatusBar(status); });
        EXPECT_EQ(ImGui::FindWindowByName("##StatusBar")->DrawList->VtxBuffer.Size, shown);
    }
}

TEST(SkyvanesHud, InfoLineShowsTheTimeLeftAndATeamOtherThanTheSlot)
{
    ImGuiTestFrame ui;
    struct Case {
        uint16_t slot;
        int32_t team;
        int64_t seconds;
        Lines lines;
    };
    // The time is shown as minutes:seconds, for example 601 seconds as 10:01, and a negative time
    // as 00:00. The team appears only where it differs from the slot: team 0 in slot 2 reads
    // "green".
    const Case cases[] = {
        {1, 1, 180, {"Time remaining: 03:00"}},
        {1, 1, 59, {"Time remaining: 00:59"}},
        {1, 1, -3, {"Time remaining: 00:00"}},
        {2, 0, 601, {"You are on team: green Time remaining: 10:01"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImGuiTestFrame::lines(ui.frame([&] { SkyvanesHud::drawInfoLine(c.slot, c.team, c.seconds); })),
                  c.lines);
    ImGuiWindow* window = ImGui::FindWindowByName("##TeamInfo");
    // The info window's bottom edge must sit on the 720-pixel bottom of the display.
    EXPECT_NEAR(window->Pos.y + window->Size.y, 720.0f, 1.0f);
}

}  // namespace
