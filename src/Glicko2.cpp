/*
 * Updates Glicko-2 ratings for games between several teams. Each Glicko2Rating keeps current and
 * new values. glicko2RatingPeriod computes every player's new values from the unchanged current
 * ones, handing the per-player arithmetic to glicko2UpdatePlayer, which finds the new volatility
 * with glicko2Volatility. commit() must then be called on each rating to make the new values
 * current. An opponent team of several players is merged into one rating by combinedOpponent.
 */
#include "Glicko2.h"

#include <cmath>
#include <cstddef>
#include <numbers>

#include "AssertCondition.h"

namespace {

// The system constant that limits how far volatility moves per period; it is also the step used
// when bracketing the volatility root.
constexpr double tau = 0.5;
constexpr double convergenceTolerance = 0.000001;

// Several players of one team as a single opponent: the mean rating, the root of the
// summed squared deviations and the mean volatility, built on the displayed scale.
Glicko2Rating combinedOpponent(const std::vector<Glicko2Rating>& players, const std::vector<std::size_t>& members)
{
    double sumMu = 0.0;
    double sumPhiSquared = 0.0;
    double sumSigma = 0.0;
    for (std::size_t member : members) {
        sumMu += players[member].mu;
        sumPhiSquared += players[member].phi * players[member].phi;
        sumSigma += players[member].sigma;
    }
    // The caller passes only non-empty member lists, so this division is defined.
    const double count = static_cast<double>(members.size());
    // The mean mu goes back to the displayed scale because the constructor converts it again.
    // Members with mu 0 and 1 give 1586.86, which is stored as mu 0.5; two phis of 2 combine to
    // about 2.83.
    return Glicko2Rating(1500.0 + glicko2Scale * (sumMu / count), glicko2Scale * std::sqrt(sumPhiSquared),
                         sumSigma / count);
}

}  // namespace

Glicko2Rating::Glicko2Rating() : Glicko2Rating(1500.0, 350.0, 0.06)
{
}

// newMu, newPhi and newSigma are declared after mu, phi and sigma, so they are initialised from
// the already converted values.
Glicko2Rating::Glicko2Rating(double rating, double deviation, double volatility)
    : mu((rating - 1500.0) / glicko2Scale), phi(deviation / glicko2Scale), sigma(volatility), newMu(mu), newPhi(phi),
      newSigma(sigma)
{
}

double Glicko2Rating::displayedRating() const
{
    return mu * glicko2Scale + 1500.0;
}

double Glicko2Rating::displayedDeviation() const
{
    return phi * glicko2Scale;
}

// Until this runs, the new values are unused and another period would start from the old ones.
void Glicko2Rating::commit()
{
    mu = newMu;
    phi = newPhi;
    sigma = newSigma;
}

// Finds the root of f by regula falsi with the Illinois halving step. It starts from A = ln(sigma
// squared) and a B chosen so that f(A) and f(B) differ in sign.
double glicko2Volatility(double delta, double v, double phi, double sigma)
{
    const double a = std::log(sigma * sigma);
    const double phiSquared = phi * phi;
    const double deltaSquared = delta * delta;
    auto f = [&](double x) {
        const double ex = std::exp(x);
        const double denominator = phiSquared + v + ex;
        return ex * (deltaSquared - phiSquared - v - ex) / (2.0 * denominator * denominator) - (x - a) / (tau * tau);
    };

    double A = a;
    double B = 0.0;
    // When the squared improvement exceeds phi squared plus v, the bracket's other end has a
    // closed form; otherwise B steps down by tau until f(B) is no longer negative.
    if (deltaSquared > phiSquared + v) {
        B = std::log(deltaSquared - phiSquared - v);
    } else {
        B = a - tau;
        while (f(B) < 0.0)
            B -= tau;
    }

    double fA = f(A);
    double fB = f(B);
    while (std::fabs(B - A) > convergenceTolerance) {
        const double C = A + (A - B) * fA / (fB - fA);
        const double fC = f(C);
        // If C and B lie on opposite sides of the root, B becomes the kept end A. Otherwise
        // halving fA pulls the next interpolation toward A, so the bracket keeps shrinking from
        // both sides.
        if (fC * fB < 0.0) {
            A = B;
            fA = fB;
        } else {
            fA = fA / 2.0;
        }
        B = C;
        fB = fC;
    }
    // The caller turns A into the volatility as exp(A / 2).
    return A;
}

void glicko2UpdatePlayer(Glicko2Rating& player, const std::vector<Glicko2Rating>& opponents,
                         const std::vector<double>& scores)
{
    BV_ASSERT(!opponents.empty() && scores.size() == opponents.size());
    const double piSquared = std::numbers::pi * std::numbers::pi;
    double varianceSum = 0.0;
    double improvementSum = 0.0;
    for (std::size_t j = 0; j < opponents.size(); ++j) {
        const Glicko2Rating& opponent = opponents[j];
        // g lowers the weight of an uncertain opponent: phi 0 gives g 1, and a larger phi gives
        // less.
        const double g = 1.0 / std::sqrt(1.0 + 3.0 * opponent.phi * opponent.phi / piSquared);
        // The expected score against this opponent is logistic in the mu difference, so equal mu
        // gives 0.5.
        const double expected = 1.0 / (1.0 + std::exp(-g * (player.mu - opponent.mu)));
        varianceSum += g * g * expected * (1.0 - expected);
        improvementSum += g * (scores[j] - expected);
    }
    // Against one opponent with g 1 and equal mu, varianceSum is 0.25 and v is 4; a win adds 0.5
    // to improvementSum, so delta is 2.
    const double v = 1.0 / varianceSum;
    const double delta = v * improvementSum;

    // The order of these steps matters: newPhi uses newSigma, and newMu uses newPhi.
    player.newSigma = std::exp(glicko2Volatility(delta, v, player.phi, player.sigma) / 2.0);
    const double phiStar = std::sqrt(player.phi * player.phi + player.newSigma * player.newSigma);
    player.newPhi = 1.0 / std::sqrt(1.0 / (phiStar * phiStar) + 1.0 / v);
    player.newMu = player.mu + player.newPhi * player.newPhi * improvementSum;
}

void glicko2RatingPeriod(std::vector<Glicko2Rating>& players, const std::vector<int>& playerTeams,
                         const std::vector<int>& teamPlaces)
{
    BV_ASSERT(playerTeams.size() == players.size());
    for (int team : playerTeams)
        BV_ASSERT(team >= 0 && static_cast<std::size_t>(team) < teamPlaces.size());

    // Only the new values change below, so every opponent is read as it was before the game.
    for (std::size_t i = 0; i < players.size(); ++i) {
        Glicko2Rating& player = players[i];
        const int ownTeam = playerTeams[i];
        const int ownPlace = teamPlaces[static_cast<std::size_t>(ownTeam)];

        std::vector<Glicko2Rating> opponents;
        std::vector<double> scores;
        for (std::size_t team = 0; team < teamPlaces.size(); ++team) {
            if (static_cast<int>(team) == ownTeam)
                continue;
            std::vector<std::size_t> members;
            for (std::size_t j = 0; j < players.size(); ++j) {
                if (static_cast<std::size_t>(playerTeams[j]) == team)
                    members.push_back(j);
            }
            if (members.empty())
                continue;
            // A single member is copied as it is; several members become one combinedOpponent.
            opponents.push_back(members.size() == 1 ? players[members.front()] : combinedOpponent(players, members));
            const int place = teamPlaces[team];
            // A lower place is better: own place 1 against place 2 scores 1.0, and equal places
            // score 0.5.
            scores.push_back(ownPlace < place ? 1.0 : ownPlace == place ? 0.5 : 0.0);
        }

        // A player whose other teams are all empty keeps its values, so a later commit changes
        // nothing.
        if (opponents.empty()) {
            player.newMu = player.mu;
            player.newPhi = player.phi;
            player.newSigma = player.sigma;
            continue;
        }
        glicko2UpdatePlayer(player, opponents, scores);
        // Against several teams, each change is divided by the square root of their count, so with
        // 4 opponent teams every change is halved.
        if (opponents.size() > 1) {
            const double damping = std::sqrt(static_cast<double>(opponents.size()));
            player.newMu = player.mu + (player.newMu - player.mu) / damping;
            player.newPhi = player.phi + (player.newPhi - player.phi) / damping;
            player.newSigma = player.sigma + (player.newSigma - player.sigma) / damping;
        }
    }
}

bool compareTeamScores(const std::vector<int64_t>& a, const std::vector<int64_t>& b)
{
    // std::vector's operator> is lexicographic, so {3, 1} ranks before both {3} and {2, 9}.
    return a > b;
}
