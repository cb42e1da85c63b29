/*
 * Tests `formatLogTime` and the collapsible server log window. `TimeZone` sets `TZ` for its own
 * lifetime and then restores the previous value, so the time stamps do not depend on the machine
 * running the tests. The fixture draws `drawServerLog` over `log_` each frame and records whether
 * it reports its content as shown. `setExpanded` clicks the window's `##expand` control only when
 * the current state differs from the one wanted. `drawsColour` tells whether any vertex a window
 * drew last frame carries an exact packed colour.
 */
#include <cstdlib>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ImGuiTestFrame.h"
#include "LobbyState.h"
#include "Palette.h"
#include "ServerLogWindow.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Ten million ticks make one second, so one tick is 100 nanoseconds; the tests build every stamp
// by scaling whole seconds by this.
constexpr int64_t ticksPerSecond = 10000000;

// Sets the process's time zone for one test and restores the previous one.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        // `previous_` stays empty when `TZ` was unset, so the destructor can unset it again rather
        // than set it to an empty zone.
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        // `tzset` makes the C library reread `TZ` at once; without it, local time conversions
        // could keep the old zone.
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

TEST(FormatLogTime, ShowsTheLocalTimeOfDayOfWholeSeconds)
{
    struct Case {
        const char* zone;
        int64_t ticks;
        const char* text;
    };
    // POSIX zone strings invert the sign: "CET-1" is UTC+1 and "EST5" is UTC-5, so tick 0 shows
    // 19:00:00. One tick short of the next second still shows 13:45:07, because fractions are
    // dropped. 1700000000 s leaves 80000 s past midnight, which is 22:13:20.
    const Case cases[] = {
        {"UTC0", 0, "00:00:00"},
        {"CET-1", 0, "01:00:00"},  // one hour east of UTC
        {"EST5", 0, "19:00:00"},
        {"UTC0", (13 * 3600 + 45 * 60 + 7) * ticksPerSecond + ticksPerSecond - 1, "13:45:07"},
        {"UTC0", 1700000000 * ticksPerSecond, "22:13:20"},
    };
    for (const Case& c : cases) {
        TimeZone zone(c.zone);
        EXPECT_EQ(formatLogTime(c.ticks), c.text) << c.zone << " " << c.ticks;
    }
}

class ServerLogWindowTest : public ::testing::Test {
protected:
    ImGuiTestFrame ui_;
    // Every fixture test formats its stamps in UTC, so a stamp of 65 s reads 00:01:05.
    TimeZone zone_{"UTC0"};
    std::deque<ServerErrorEntry> log_;
    bool shown_ = false;
    // `shown_` holds what `drawServerLog` returned on the most recent frame.
    ImGuiTestFrame::Draw draw_ = [this] { shown_ = drawServerLog(ui_.fonts(), log_); };

    // The expanded flag lives for the whole run; every test starts and ends collapsed.
    void SetUp() override { setExpanded(false); }
    void TearDown() override { setExpanded(false); }

    // Two frames run before checking, so that `shown_` reflects the window's current state. The
    // click then toggles it only when needed, and the final assert confirms the result.
    void setExpanded(bool expanded)
    {
        ui_.frame(draw_);
        ui_.frame(draw_);
        if (shown_ != expanded) {
            ASSERT_TRUE(ui_.click(ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("Server log"), "##expand"), draw_));
        }
        ASSERT_EQ(shown_, expanded);
    }

    // Whether the window's last frame drew anything in the colour.
    static bool drawsColour(const char* window, ImVec4 colour)
    {
        ImU32 wanted = ImGui::ColorConvertFloat4ToU32(colour);
        // Colours are compared as packed 32-bit values, so only an exact match counts.
        for (const ImDrawVert& vertex : ImGui::FindWindowByName(window)->DrawList->VtxBuffer)
            if (vertex.col == wanted)
                return true;
        return false;
    }
};

TEST_F(ServerLogWindowTest, CollapsedHeaderCountsTheUnseenEntriesInRed)
{
    struct Case {
        std::vector<bool> shown;
        const char* header;
    };
    // The header counts the entries whose flag is false: {true, false, true} has one such entry
    // and gives "(1)". The header is drawn in red whenever that count is above zero and in grey
    // otherwise.
    const Case cases[] = {
        {{}, "Server log"},
        {{true, true}, "Server log"},
        {{false, false}, "Server log (2)"},
        {{true, false, true}, "Server log (1)"},
    };
    for (const Case& c : cases) {
        log_.clear();
        for (bool shown : c.shown)
            log_.push_back({"message", 0, shown});
        EXPECT_THAT(ImGuiTestFrame::lines(ui_.frame(draw_)), ElementsAre(c.header));
        // The window stays collapsed throughout, so `drawServerLog` returns false for every case.
        EXPECT_FALSE(shown_);
        bool unseen = std::string(c.header) != "Server log";
        EXPECT_EQ(drawsColour("Server log", palette::red), unseen) << c.header;
        EXPECT_EQ(drawsColour("Server log", palette::grey), !unseen) << c.header;
    }
}

TEST_F(ServerLogWindowTest, ExpandedListsTheNewestEntryFirst)
{
    // The entry pushed last is listed first. Stamps of 2 s and 65 s render as [00:00:02] and
    // [00:01:05], and the header still counts both entries while expanded.
    log_ = {{"older", 2 * ticksPerSecond, false}, {"newer", 65 * ticksPerSecond, false}};
    setExpanded(true);
    EXPECT_THAT(ImGuiTestFrame::lines(ui_.frame(draw_)),
                ElementsAre("Server log (2)", "[00:01:05] newer", "[00:00:02] older"));
    EXPECT_TRUE(shown_);
}

TEST_F(ServerLogWindowTest, EmptyLogSaysSo)
{
    setExpanded(true);
    EXPECT_THAT(ImGuiTestFrame::lines(ui_.frame(draw_)), ElementsAre("Server log", "No log entries"));
    EXPECT_TRUE(shown_);
    EXPECT_TRUE(drawsColour("Server log##content", ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]));
}

TEST_F(ServerLogWindowTest, EntriesNotYetShownAreWhiteAndShownOnesGrey)
{
    setExpanded(true);
    // The same two entries are drawn with their flag false and then true. Time stamps keep
    // `logTimeColour` either way, while the text switches from white to grey.
    for (bool shown : {false, true}) {
        log_ = {{"first", 0, shown}, {"second", 0, shown}};
        ui_.frame(draw_);
        EXPECT_TRUE(drawsColour("Server log##content", logTimeColour)) << shown;
        EXPECT_EQ(drawsColour("Server log##content", palette::white), !shown) << shown;
        EXPECT_EQ(drawsColour("Server log##content", palette::grey), shown) << shown;
    }
}

TEST_F(ServerLogWindowTest, ServerTextIsShownAsItIsNotAsAFormat)
{
    // The printf-style specifiers must appear literally in the line, not be expanded.
    log_ = {{"100% %s%n%d done", 0, true}};
    setExpanded(true);
    EXPECT_THAT(ImGuiTestFrame::lines(ui_.frame(draw_)), ElementsAre("Server log", "[00:00:00] 100% %s%n%d done"));
}

TEST_F(ServerLogWindowTest, LinesBreakAtLineEndsAndContinueBesideTheStamp)
{
    // The second line of the message carries no stamp of its own.
    log_ = {{"first line\nsecond line", 0, false}};
    setExpanded(true);
    EXPECT_THAT(ImGuiTestFrame::lines(ui_.frame(draw_)),
                ElementsAre("Server log (1)", "[00:00:00] first line", "second line"));
}

TEST_F(ServerLogWindowTest, FullLogStaysOnTheScreenAndScrolls)
{
    // Fifty entries of over 300 characters each are far more than the 720-pixel display height can
    // hold.
    for (int i = 0; i < 50; ++i)
        log_.push_back({"entry " + std::to_string(i) + " " + std::string(300, 'w'), 0, true});
    setExpanded(true);
    ui_.frame(draw_);
    ImGuiWindow* content = ImGui::FindWindowByName("Server log##content");
    EXPECT_LE(content->Pos.y + content->Size.y, 720.0f);
    EXPECT_GT(content->ScrollMax.y, 0.0f);
    EXPECT_TRUE(content->ScrollbarY);
}

TEST_F(ServerLogWindowTest, ContentHangsRightAlignedUnderTheHeaderAndWrapsLongTexts)
{
    // Two 400-character words joined by one space force wrapping even within a word.
    log_ = {{std::string(400, 'x') + " " + std::string(400, 'y'), 0, false}};
    setExpanded(true);
    ui_.frame(draw_);
    ImGuiWindow* header = ImGui::FindWindowByName("Server log");
    ImGuiWindow* content = ImGui::FindWindowByName("Server log##content");
    EXPECT_EQ(header->Pos.y, 0.0f);
    EXPECT_EQ(header->Pos.x + header->Size.x, 1280.0f);
    EXPECT_EQ(content->Pos.x + content->Size.x, 1280.0f);
    EXPECT_EQ(content->Pos.y, header->Size.y);
    // Wrapped at 30 % of the display width past the left padding of 4: a long line ends
    // within a few characters of that edge.
    EXPECT_LE(content->Size.x, 0.3f * 1280.0f + 8.0f);
    EXPECT_GT(content->Size.x, 0.3f * 1280.0f - 40.0f);
}

}  // namespace
