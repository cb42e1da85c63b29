#include <gtest/gtest.h>

#include "Glicko2.h"

namespace {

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

}  // namespace
