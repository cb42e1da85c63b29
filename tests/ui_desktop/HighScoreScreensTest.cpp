/*
 * Checks that the rankings table and the single-player high-score table cut a 99-character name
 * with an ellipsis and still show the columns that follow it. The fixture registers the player in
 * the directory, adds one completed server record for them at record id 40, and stores one high
 * score that points at that record. The second test clicks that row's Show results button and
 * expects id 40 back.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeAppState.h"
#include "GameRecord.h"
#include "GameTitles.h"
#include "HighScoreScreens.h"
#include "HighScoreStore.h"
#include "ImGuiTestFrame.h"
#include "LobbyTestWindow.h"
#include "ScriptedRunningGame.h"

using ::testing::EndsWith;
using ::testing::StartsWith;

namespace {

const PlayerId longNamedId{5, 5, 5, 5, 5, 5, 5, 5};
// As long as the name field takes.
const std::string longName(99, 'W');

// A player whose name is as long as the name field takes: the columns after the name stay in view.
class HighScoreScreensTest : public ::testing::Test {
protected:
    HighScoreScreensTest()
    {
        app_.loggedIn = true;
        app_.directory.update({{longNamedId, longName, false}});
        GameRecord record;
        record.completed = true;
        record.ids = {longNamedId};
        record.names = {longName};
        app_.firstServerRecordId = recordId;
        app_.serverRecords = {record};
        // List 0 gets one entry that refers to the record at recordId, which is the id the Show
        // results button must return.
        store_.insert(/*listIndex=*/0, recordId, GameResult{0, {{60, 2}}, 0});
    }

    // The rows of the frame after the table has measured its columns.
    std::vector<std::string> lines(const ImGuiTestFrame::Draw& draw)
    {
        ui_.frame(draw);
        return ImGuiTestFrame::lines(ui_.frame(draw));
    }

    static constexpr uint16_t recordId = 40;
    ImGuiTestFrame ui_;
    FakeAppState app_{{std::make_shared<ScoreTextGame>(snarvelsTitle)}};
    HighScoreStore store_{snarvelsTitle, /*listCount=*/1};
};

TEST_F(HighScoreScreensTest, RankingsCutTheNameAndShowTheRating)
{
    const std::vector<RankingEntry> ranking = {{longNamedId, 1623.0}};
    const std::vector<std::string> text = lines(inTestWindow([&] { drawRankingsTable(app_, ranking); }));
    ASSERT_EQ(text.size(), 3u);
    EXPECT_THAT(text[2], StartsWith("| 1 | WWW"));
    // The rating 1623.0 prints with no decimals, and it still fits after the cut name.
    EXPECT_THAT(text[2], EndsWith("W... | 1623 |"));
}

TEST_F(HighScoreScreensTest, HighScoresCutThePlayersAndKeepTheirButton)
{
    std::optional<uint16_t> shown;
    const ImGuiTestFrame::Draw draw = inTestWindow([&] {
        // shown keeps a pressed id once it is set, even when later frames return none.
        if (std::optional<uint16_t> pressed = drawSinglePlayerList(app_, store_, app_.directory))
            shown = pressed;
    });
    const std::vector<std::string> text = lines(draw);
    ASSERT_FALSE(text.empty());
    EXPECT_THAT(text.back(), StartsWith("| 1 | score 60 2 | WWW"));
    EXPECT_THAT(text.back(), EndsWith("W... | [ Show results ] |"));

    // The button sits in row 0 of the table inside the "HighScoreDetails" child of window "T".
    const ImGuiID details = windowId(childName("T", ImGuiTestFrame::windowId("T"), "HighScoreDetails"));
    const ImGuiID table = ImGuiTestFrame::itemId(details, "HighScoreTable");
    ASSERT_TRUE(ui_.click(ImGuiTestFrame::itemId(ImGuiTestFrame::itemId(table, 0), "Show results"), draw));
    EXPECT_EQ(shown, recordId);
}

}  // namespace
