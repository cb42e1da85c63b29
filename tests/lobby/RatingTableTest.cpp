/*
 * Feeds finished games into RatingTable::updateFromGame and checks the resulting Glicko-2
 * displayed ratings and deviations, to within 0.01, against tabled values. A game is given as
 * player ids, each player's slot index, each slot's team and each team's score vector, so player i
 * plays for team slotTeams[slots[i]]. Games whose lists do not fit leave the table untouched.
 * ratingFor creates default entries on demand, and ranking lists entries highest first.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameResult.h"
#include "Glicko2.h"
#include "RatingTable.h"

namespace {

// The ids differ in their first and last byte, which gives the ascending order ann, bo, cy, di
// that ranking uses to break ties.
const PlayerId ann{1, 0, 0, 0, 0, 0, 0, 1};
const PlayerId bo{2, 0, 0, 0, 0, 0, 0, 2};
const PlayerId cy{3, 0, 0, 0, 0, 0, 0, 3};
const PlayerId di{4, 0, 0, 0, 0, 0, 0, 4};

// Only the team scores vary between games, and the frame stays fixed.
GameResult resultOf(std::vector<std::vector<int64_t>> teamScores)
{
    GameResult result;
    result.frame = 600;
    result.teamScores = std::move(teamScores);
    return result;
}

struct Expected {
    double rating;
    double deviation;
};

void expectRating(RatingTable& table, const PlayerId& id, Expected expected)
{
    const Glicko2Rating& rating = table.ratingFor(id);
    EXPECT_NEAR(rating.displayedRating(), expected.rating, 0.01);
    EXPECT_NEAR(rating.displayedDeviation(), expected.deviation, 0.01);
}

struct GameCase {
    std::string name;
    std::vector<uint16_t> slots;
    std::vector<int> slotTeams;
    std::vector<std::vector<int64_t>> teamScores;
    std::vector<Expected> expected;  // per player ann, bo, cy, di
};

TEST(RatingTable, OneGameOfNewPlayers)
{
    // Scores compare as vectors: the higher first element wins, {5} loses to the longer {5, 0},
    // and equal vectors draw at 1500. In "slots pick the teams" ann takes slot 1, team 1, score 3,
    // so she loses. On a single team nobody has an opponent, so both keep 1500 and 350. Team 1 has
    // no players and its 9 leaves the two-player result unchanged. In three teams bo (9) rises,
    // ann (3) stays at 1500 and cy (1) drops.
    const std::vector<GameCase> cases = {
        {"one against one", {0, 1}, {0, 1}, {{5}, {3}}, {{1662.31, 290.32}, {1337.69, 290.32}}},
        {"signed scores", {0, 1}, {0, 1}, {{-9000}, {-1000}}, {{1337.69, 290.32}, {1662.31, 290.32}}},
        {"longer vector wins", {0, 1}, {0, 1}, {{5}, {5, 0}}, {{1337.69, 290.32}, {1662.31, 290.32}}},
        {"draw", {0, 1}, {0, 1}, {{5, 2}, {5, 2}}, {{1500.0, 290.32}, {1500.0, 290.32}}},
        {"slots pick the teams", {1, 0}, {0, 1}, {{5}, {3}}, {{1337.69, 290.32}, {1662.31, 290.32}}},
        {"two against two",
         {0, 1, 2, 3},
         {0, 0, 1, 1},
         {{1}, {0}},
         {{1646.57, 307.95}, {1646.57, 307.95}, {1353.43, 307.95}, {1353.43, 307.95}}},
        {"three teams of one",
         {0, 1, 2},
         {0, 1, 2},
         {{3}, {9}, {1}},
         {{1500.0, 281.70}, {1674.88, 281.70}, {1325.12, 281.70}}},
        {"everyone on one team", {0, 1}, {0, 0}, {{7}}, {{1500.0, 350.0}, {1500.0, 350.0}}},
        {"a team without players still places the others",
         {0, 2},
         {0, 1, 2},
         {{4}, {9}, {3}},
         {{1662.31, 290.32}, {1337.69, 290.32}}},
    };
    const std::vector<PlayerId> everyone = {ann, bo, cy, di};
    for (const GameCase& c : cases) {
        SCOPED_TRACE(c.name);
        RatingTable table;
        // Each case uses as many of the four players as it has expected entries, for example two
        // for one against one.
        const std::vector<PlayerId> ids(everyone.begin(), everyone.begin() + static_cast<long>(c.expected.size()));
        table.updateFromGame(ids, c.slots, c.slotTeams, resultOf(c.teamScores));
        for (std::size_t i = 0; i < ids.size(); ++i)
            expectRating(table, ids[i], c.expected[i]);
        // Every player of the game gets an entry, even when the ratings do not move.
        EXPECT_EQ(table.ranking(10).size(), ids.size());
    }
}

TEST(RatingTable, EqualScoresShareAPlace)
{
    RatingTable table;
    // ann and bo tie on {5}, so they share first place and end with identical ratings.
    table.updateFromGame({ann, bo, cy}, {0, 1, 2}, {0, 1, 2}, resultOf({{5}, {5}, {1}}));
    const double first = table.ratingFor(ann).displayedRating();
    EXPECT_DOUBLE_EQ(first, table.ratingFor(bo).displayedRating());
    EXPECT_GT(first, 1500.0);
    EXPECT_LT(table.ratingFor(cy).displayedRating(), 1500.0);
}

TEST(RatingTable, ASecondGameStartsFromTheCommittedRatings)
{
    RatingTable table;
    table.updateFromGame({ann, bo}, {0, 1}, {0, 1}, resultOf({{1}, {0}}));
    table.updateFromGame({ann, bo}, {0, 1}, {0, 1}, resultOf({{1}, {0}}));
    // The second win starts from 1662.31 and 290.32, lifting ann to 1720.32 while the deviation
    // narrows to 260.49. Volatility moves only slightly off 0.06.
    expectRating(table, ann, {1720.32, 260.49});
    expectRating(table, bo, {1279.68, 260.49});
    EXPECT_NEAR(table.ratingFor(ann).sigma, 0.0599989, 1e-7);
}

TEST(RatingTable, RepeatedIdsAreReportedOnceAndChangeNothing)
{
    RatingTable table;
    testing::internal::CaptureStderr();
    // ann appears twice, so the whole game is refused with one stderr line and no player is added.
    table.updateFromGame({ann, bo, ann}, {0, 1, 2}, {0, 1, 2}, resultOf({{3}, {2}, {1}}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Completed game has duplicate player ids, not updating ratings for this game.\n");
    EXPECT_TRUE(table.ranking(10).empty());
}

TEST(RatingTable, GamesWhoseListsDoNotFitChangeNothing)
{
    struct Case {
        std::string name;
        std::vector<uint16_t> slots;
        std::vector<int> slotTeams;
        std::vector<std::vector<int64_t>> teamScores;
    };
    // Each case breaks one fit. The slot count must equal the id count, each slot must index
    // slotTeams, and each team must be non-negative and index teamScores. An empty result is also
    // refused.
    const std::vector<Case> cases = {
        {"fewer slots than ids", {0}, {0, 1}, {{5}, {3}}},     {"more slots than ids", {0, 1, 1}, {0, 1}, {{5}, {3}}},
        {"a slot without a team", {0, 2}, {0, 1}, {{5}, {3}}}, {"a team the result lacks", {0, 1}, {0, 1}, {{5}}},
        {"a negative team", {0, 1}, {0, -1}, {{5}, {3}}},      {"no result", {0, 1}, {0, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RatingTable table;
        table.updateFromGame({ann, bo}, c.slots, c.slotTeams, resultOf(c.teamScores));
        EXPECT_TRUE(table.ranking(10).empty());
    }
}

TEST(RatingTable, RatingForAddsTheDefaultRatingOnce)
{
    RatingTable table;
    // ratingFor returns a reference into the table, so the write to mu persists and a second call
    // finds the same entry instead of resetting it.
    Glicko2Rating& rating = table.ratingFor(ann);
    EXPECT_DOUBLE_EQ(rating.displayedRating(), 1500.0);
    EXPECT_DOUBLE_EQ(rating.displayedDeviation(), 350.0);
    EXPECT_DOUBLE_EQ(rating.sigma, 0.06);
    rating.mu = 1.0;
    EXPECT_DOUBLE_EQ(table.ratingFor(ann).mu, 1.0);
    EXPECT_EQ(table.ranking(10).size(), 1u);
}

TEST(RatingTable, RankingIsHighestFirstAndCut)
{
    RatingTable table;
    table.ratingFor(ann).mu = -1.0;
    table.ratingFor(bo).mu = 2.0;
    table.ratingFor(cy).mu = 0.5;
    table.ratingFor(di).mu = 0.5;

    const std::vector<RankingEntry> all = table.ranking(10);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].id, bo);
    // The displayed rating is mu times glicko2Scale plus 1500, so mu 2 ranks first and mu -1 last.
    EXPECT_DOUBLE_EQ(all[0].rating, 2.0 * glicko2Scale + 1500.0);
    EXPECT_EQ(all[1].id, cy);  // equal ratings by ascending id
    EXPECT_EQ(all[2].id, di);
    EXPECT_EQ(all[3].id, ann);
    EXPECT_DOUBLE_EQ(all[3].rating, 1500.0 - glicko2Scale);

    // ranking(n) keeps the first n entries of the full order, and 0 gives none.
    const std::vector<RankingEntry> top = table.ranking(2);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].id, bo);
    EXPECT_EQ(top[1].id, cy);
    EXPECT_TRUE(table.ranking(0).empty());
}

}  // namespace
