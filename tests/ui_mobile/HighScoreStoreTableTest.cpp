/*
 * Tests HighScoreStore::drawTable in a 720x1280 frame. Each row names the first player of the
 * server game record that the score points to, adds the current directory name in parentheses when
 * it differs from the recorded one, and shows the result. Score entries refer to records by
 * absolute index, and that index is taken relative to app_.firstServerRecordId. Only the first
 * list of the store is drawn.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeAppState.h"
#include "GameTitles.h"
#include "HighScoreStore.h"
#include "ImGuiTestFrame.h"
#include "LobbyTestWindow.h"
#include "ScriptedRunningGame.h"

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

namespace {

const PlayerId renamedId{1, 1, 1, 1, 1, 1, 1, 1};
const PlayerId sameId{2, 2, 2, 2, 2, 2, 2, 2};
const PlayerId unknownId{3, 3, 3, 3, 3, 3, 3, 3};

// Builds a completed record whose ids and names line up index by index.
GameRecord recordOf(std::vector<PlayerId> ids, std::vector<std::string> names)
{
    GameRecord record;
    record.completed = true;
    record.ids = std::move(ids);
    record.names = std::move(names);
    return record;
}

class HighScoreStoreTableTest : public ::testing::Test {
protected:
    HighScoreStoreTableTest()
    {
        app_.loggedIn = true;
        app_.directory.update({{renamedId, "New", false}, {sameId, "Same", false}});
    }

    std::vector<std::string> lines(const HighScoreStore& store)
    {
        return ImGuiTestFrame::lines(
            frames_.frame(inTestWindow([&] { store.drawTable(frames_.fonts(), app_, app_.directory); })));
    }

    ImGuiTestFrame frames_{ImVec2(720.0f, 1280.0f)};
    FakeAppState app_{{std::make_shared<ScoreTextGame>(snarvelsTitle)}};
};

TEST_F(HighScoreStoreTableTest, EmptyFirstListHasNoScoresYet)
{
    // Both a store with one empty list and a store with no lists show the empty message and no
    // table.
    EXPECT_THAT(lines(HighScoreStore(snarvelsTitle, /*listCount=*/1)),
                ElementsAre("T", "No scores yet for this challenge"));
    EXPECT_THAT(lines(HighScoreStore(snarvelsTitle, /*listCount=*/0)),
                ElementsAre("T", "No scores yet for this challenge"));
    HighScoreStore secondOnly(snarvelsTitle, /*listCount=*/2);
    secondOnly.insert(/*listIndex=*/1, /*gameRecordIndex=*/40, GameResult{0, {{7}}, 0});
    // Scores in the second list do not count: the first list is still empty.
    EXPECT_THAT(lines(secondOnly), ElementsAre("T", "No scores yet for this challenge"));
}

TEST_F(HighScoreStoreTableTest, RowsNameTheFirstPlayerAndTheResult)
{
    app_.firstServerRecordId = 40;
    app_.serverRecords = {
        recordOf({renamedId}, {"Old"}),
        recordOf({sameId, renamedId}, {"Same", "Old"}),
        recordOf({unknownId}, {"Gone %s"}),
        recordOf({}, {}),
    };
    HighScoreStore store(snarvelsTitle, /*listCount=*/1);
    // Each record gets a score of 100 minus its index, so 40 to 43 score 60 to 57 and record 7
    // scores 93. Record 7 is below firstServerRecordId, so its row has no player name.
    for (uint16_t id : {40, 41, 42, 43, 7})  // record 7 is no longer held
        store.insert(/*listIndex=*/0, id, GameResult{0, {{100 - id, 2}}, 0});
    EXPECT_THAT(lines(store),
                ElementsAre("T", "| Player | Result |", "| | score 93 2 |", "| Old", "(New) | score 60 2 |",
                            "| Same | score 59 2 team |", "| Gone %s | score 58 2 |", "| | score 57 2 |"));
}

TEST_F(HighScoreStoreTableTest, ALongNameIsCutToKeepTheResultInView)
{
    app_.firstServerRecordId = 40;
    app_.serverRecords = {recordOf({unknownId}, {std::string(99, 'W')})};
    HighScoreStore store(snarvelsTitle, /*listCount=*/1);
    store.insert(/*listIndex=*/0, /*gameRecordIndex=*/40, GameResult{0, {{60, 2}}, 0});
    // The first frame lays out the table's columns; the text is read from the second frame.
    lines(store);
    const std::vector<std::string> text = lines(store);
    ASSERT_EQ(text.size(), 3u);
    EXPECT_THAT(text[2], StartsWith("| WWW"));
    EXPECT_THAT(text[2], EndsWith("W... | score 60 2 |"));
}

}  // namespace
