/*
 * Tests the timings window drawn by `drawTimings` for a `SectionTimer`. The fixture collapses the
 * window before and after each test, clicking its `##expand` control when needed. Unlike the
 * server log, expansion is detected by whether the content window exists and is active. The rows
 * test drives a `FakeClock` through a `FrameClock`, marking sections and closing periods with
 * `nextFrame` before the window is drawn.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeClock.h"
#include "ImGuiTestFrame.h"
#include "SectionTimer.h"
#include "TimingsWindow.h"

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

using namespace std::chrono;

class TimingsWindowTest : public ::testing::Test {
protected:
    ImGuiTestFrame ui_;
    SectionTimer timer_;
    ImGuiTestFrame::Draw draw_ = [this] { drawTimings(ui_.fonts(), timer_); };

    // The expanded flag lives for the whole run; every test starts and ends collapsed.
    void SetUp() override { setExpanded(false); }
    void TearDown() override { setExpanded(false); }

    bool contentShown() const
    {
        ImGuiWindow* content = ImGui::FindWindowByName("Timings##content");
        // The content window does not exist until it is first expanded, and that case counts as
        // not shown.
        return content && content->Active;
    }

    void setExpanded(bool expanded)
    {
        ui_.frame(draw_);
        ui_.frame(draw_);
        if (contentShown() != expanded) {
            ASSERT_TRUE(ui_.click(ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("Timings"), "##expand"), draw_));
        }
        ASSERT_EQ(contentShown(), expanded);
    }
};

TEST_F(TimingsWindowTest, CollapsedShowsOnlyTheHeader)
{
    EXPECT_THAT(ImGuiTestFrame::lines(ui_.frame(draw_)), ElementsAre("Timings"));
}

TEST_F(TimingsWindowTest, TimerWithoutSectionsHasNoData)
{
    setExpanded(true);
    EXPECT_THAT(ImGuiTestFrame::lines(ui_.frame(draw_)), ElementsAre("Timings", "No performance data available"));
}

TEST_F(TimingsWindowTest, RowsShowMeanAndMaximumOfEachSection)
{
    FakeClock clock;
    FrameClock frame;
    frame.clock = &clock;
    frame.frameStart = clock.now();
    // Two periods: "events" takes a quarter and then three quarters, "rendering" half of the first.
    clock.advance(nanoseconds(16666667 / 4));
    timer_.mark("events", frame);
    clock.advance(nanoseconds(16666667 / 2));
    timer_.mark("rendering", frame);
    timer_.nextFrame();
    // Each period is measured from its own start, so `frameStart` is moved to the clock's current
    // time after `nextFrame`.
    frame.frameStart = clock.now();
    clock.advance(nanoseconds(16666667 / 4 * 3));
    timer_.mark("events", frame);
    timer_.nextFrame();

    setExpanded(true);
    std::vector<std::string> lines = ImGuiTestFrame::lines(ui_.frame(draw_));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Timings");
    EXPECT_EQ(lines[1], "| Label | Average | Maximum |");
    // The rows follow the timer's own (unordered) order.
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 2, lines.end()),
                UnorderedElementsAre("| events | 0.020 | 0.750 |", "| rendering | 0.010 | 0.500 |"));
}

TEST_F(TimingsWindowTest, HeaderSitsTopLeftWithItsContentBelow)
{
    setExpanded(true);
    ui_.frame(draw_);
    ImGuiWindow* header = ImGui::FindWindowByName("Timings");
    ImGuiWindow* content = ImGui::FindWindowByName("Timings##content");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(header->Pos.x, 0.0f);
    EXPECT_EQ(header->Pos.y, 0.0f);
    EXPECT_EQ(content->Pos.x, 0.0f);
    // The content window starts exactly at the header's bottom edge.
    EXPECT_EQ(content->Pos.y, header->Size.y);
    EXPECT_GT(header->Size.y, 0.0f);
}

}  // namespace
