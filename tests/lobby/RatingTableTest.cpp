#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameResult.h"
#include "Glicko2.h"
#include "RatingTable.h"

namespace {

const PlayerId ann{1, 0, 0, 0, 0, 0, 0, 1};
const PlayerId bo{2, 0, 0, 0, 0, 0, 0, 2};
const PlayerId cy{3, 0, 0, 0, 0, 0, 0, 3};
const PlayerId di{4, 0, 0, 0, 0, 0, 0, 4};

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

// Two new players (rating 1500, deviation 350, volatility 0.06), one game, worked by
// hand from the update steps:
//   phi = 350 / 173.7178 = 2.014758, mu = 0 for both
//   g = 1 / sqrt(1 + 3 phi^2 / pi^2) = 0.669069, E = 1 / (1 + e^0) = 0.5
//   v = 1 / (g^2 E (1 - E)) = 8.935475, delta = v g (1 - E) = 2.989226
//   volatility iteration: A = -5.626832, sigma' = e^(A / 2) = 0.0599997
//   phi* = sqrt(phi^2 + sigma'^2) = 2.015655, phi' = 1 / sqrt(1 / phi*^2 + 1 / v) = 1.671210
//   mu' = 0 + phi'^2 g (1 - E) = 0.934337
// giving the winner 1662.311 with deviation 290.319 and the loser 1337.689.
TEST(Glicko2, OneGameBetweenNewPlayersFollowsTheWorkedExample)
{
    const double phi = 350.0 / glicko2Scale;
    EXPECT_NEAR(glicko2Volatility(2.989226, 8.935475, phi, 0.06), -5.626832, 1e-5);

    Glicko2Rating winner;
    glicko2UpdatePlayer(winner, {Glicko2Rating()}, {1.0});
    EXPECT_NEAR(winner.newSigma, 0.0599997, 1e-7);
    EXPECT_NEAR(winner.newPhi, 1.671210, 1e-6);
    EXPECT_NEAR(winner.newMu, 0.934337, 1e-6);
    EXPECT_DOUBLE_EQ(winner.mu, 0.0);  // only the new values change before commit

    winner.commit();
    EXPECT_NEAR(winner.displayedRating(), 1662.311, 0.001);
    EXPECT_NEAR(winner.displayedDeviation(), 290.319, 0.001);
    EXPECT_DOUBLE_EQ(winner.sigma, winner.newSigma);
}

TEST(Glicko2, PublishedExample)
{
    Glicko2Rating player(1500, 200, 0.06);
    glicko2UpdatePlayer(player,
                        {Glicko2Rating(1400, 30, 0.06), Glicko2Rating(1550, 100, 0.06), Glicko2Rating(1700, 300, 0.06)},
                        {1.0, 0.0, 0.0});
    player.commit();
    EXPECT_NEAR(player.displayedRating(), 1464.06, 0.02);
    EXPECT_NEAR(player.displayedDeviation(), 151.52, 0.01);
    EXPECT_NEAR(player.sigma, 0.05999, 0.00001);
}

TEST(Glicko2, TeamScoresCompareLexicographicallyAsSignedValues)
{
    EXPECT_TRUE(compareTeamScores({12}, {10}));
    EXPECT_TRUE(compareTeamScores({10, 1}, {10}));
    EXPECT_TRUE(compareTeamScores({3, -2000}, {3, -5000}));
    EXPECT_TRUE(compareTeamScores({0}, {-1}));
    EXPECT_FALSE(compareTeamScores({10}, {10}));
    EXPECT_FALSE(compareTeamScores({10}, {10, 0}));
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
        const std::vector<PlayerId> ids(everyone.begin(), everyone.begin() + static_cast<long>(c.expected.size()));
        table.updateFromGame(ids, c.slots, c.slotTeams, resultOf(c.teamScores));
        for (std::size_t i = 0; i < ids.size(); ++i)
            expectRating(table, ids[i], c.expected[i]);
        EXPECT_EQ(table.ranking(10).size(), ids.size());
    }
}

TEST(RatingTable, EqualScoresShareAPlace)
{
    RatingTable table;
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
    expectRating(table, ann, {1720.32, 260.49});
    expectRating(table, bo, {1279.68, 260.49});
    EXPECT_NEAR(table.ratingFor(ann).sigma, 0.0599989, 1e-7);
}

TEST(RatingTable, RepeatedIdsAreReportedOnceAndChangeNothing)
{
    RatingTable table;
    testing::internal::CaptureStderr();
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
    EXPECT_DOUBLE_EQ(all[0].rating, 2.0 * glicko2Scale + 1500.0);
    EXPECT_EQ(all[1].id, cy);  // equal ratings by ascending id
    EXPECT_EQ(all[2].id, di);
    EXPECT_EQ(all[3].id, ann);
    EXPECT_DOUBLE_EQ(all[3].rating, 1500.0 - glicko2Scale);

    const std::vector<RankingEntry> top = table.ranking(2);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].id, bo);
    EXPECT_EQ(top[1].id, cy);
    EXPECT_TRUE(table.ranking(0).empty());
}

}  // namespace
