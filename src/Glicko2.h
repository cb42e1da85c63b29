#pragma once

#include <cstdint>
#include <vector>

// Ratings are held on the Glicko-2 internal scale; the displayed scale is
// rating = mu * glicko2Scale + 1500, deviation = phi * glicko2Scale.
inline constexpr double glicko2Scale = 173.7178;

// One player's rating, with the values computed for the game being counted, which
// commit() makes current.
struct Glicko2Rating {
    double mu = 0.0;
    double phi = 0.0;
    double sigma = 0.0;
    double newMu = 0.0;
    double newPhi = 0.0;
    double newSigma = 0.0;

    // A player never seen before: rating 1500, deviation 350, volatility 0.06.
    Glicko2Rating();
    // From the displayed rating and deviation and the volatility; the new values start
    // equal to the current ones.
    Glicko2Rating(double rating, double deviation, double volatility);

    double displayedRating() const;
    double displayedDeviation() const;

    void commit();
};

// Step 5 of the published algorithm (tau 0.5, tolerance 0.000001): returns A, the
// logarithm of the new volatility squared.
double glicko2Volatility(double delta, double v, double phi, double sigma);

// Steps 3 to 7 of the published algorithm for one rating period against the opponents
// with the player's scores (1 win, 0.5 draw, 0 loss); sets player's new values.
// There must be at least one opponent and one score per opponent.
void glicko2UpdatePlayer(Glicko2Rating& player, const std::vector<Glicko2Rating>& opponents,
                         const std::vector<double>& scores);

// One game: every player against each other team (a team of several players as one
// combined opponent), all against the ratings from before the game. playerTeams holds a
// team index below teamPlaces.size() per player; a lower place is better. Sets the new
// values of every player; a player without opponents keeps its current ones.
void glicko2RatingPeriod(std::vector<Glicko2Rating>& players, const std::vector<int>& playerTeams,
                         const std::vector<int>& teamPlaces);

// True when a's score vector ranks before b's: greater under lexicographic comparison,
// a vector that extends an equal prefix being the greater.
bool compareTeamScores(const std::vector<int64_t>& a, const std::vector<int64_t>& b);
