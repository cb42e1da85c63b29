/*
 * Keeps Glicko-2 ratings per player id and updates them from finished games. updateFromGame
 * rejects games with repeated ids or team lists that do not fit together. It then copies each
 * player's stored rating into a working list and runs one rating period with the teams' dense
 * places. Finally it commits each rating and writes it back into the map, where players are added
 * on first use. ranking reads the map without changing it.
 */
#include "RatingTable.h"

#include <algorithm>
#include <iostream>
#include <numeric>

namespace {

// Takes the ids by value, so sorting leaves the caller's order untouched.
bool hasRepeatedId(std::vector<PlayerId> ids)
{
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) != ids.end();
}

// The team of each player, or nothing when the record's lists do not fit together.
bool playerTeamsOf(const std::vector<uint16_t>& slots, const std::vector<int>& slotTeams, std::size_t teamCount,
                   std::vector<int>& playerTeams)
{
    for (uint16_t slot : slots) {
        // Any slot past the team list or team outside the result's count fails the whole game.
        // Teams already pushed are left behind, but the caller discards them.
        if (slot >= slotTeams.size())
            return false;
        const int team = slotTeams[slot];
        if (team < 0 || static_cast<std::size_t>(team) >= teamCount)
            return false;
        playerTeams.push_back(team);
    }
    return true;
}

// Dense places of the teams ranked by their score vectors: equal vectors share a place.
std::vector<int> teamPlaces(const std::vector<std::vector<int64_t>>& teamScores)
{
    std::vector<std::size_t> order(teamScores.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // stable_sort keeps teams with equal score vectors in index order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compareTeamScores(teamScores[a], teamScores[b]); });

    std::vector<int> places(teamScores.size(), 0);
    // Places start at 0 for the first team in sorted order and grow by one at each change of score
    // vector. Example: sorted vectors A, A, B get places 0, 0, 1.
    for (std::size_t k = 1; k < order.size(); ++k) {
        const int previous = places[order[k - 1]];
        places[order[k]] = teamScores[order[k]] == teamScores[order[k - 1]] ? previous : previous + 1;
    }
    return places;
}

}  // namespace

Glicko2Rating& RatingTable::ratingFor(const PlayerId& id)
{
    // try_emplace default-constructs a rating only for a new id and returns the stored one either
    // way.
    return ratings_.try_emplace(id).first->second;
}

void RatingTable::updateFromGame(const std::vector<PlayerId>& ids, const std::vector<uint16_t>& slots,
                                 const std::vector<int>& slotTeams, const GameResult& result)
{
    if (hasRepeatedId(ids)) {
        std::cerr << "Completed game has duplicate player ids, not updating ratings for this game." << std::endl;
        return;
    }
    std::vector<int> playerTeams;
    if (slots.size() != ids.size() || !playerTeamsOf(slots, slotTeams, result.teamScores.size(), playerTeams))
        return;

    // The rating period works on copies, so every player is rated against the others' ratings from
    // before this game.
    std::vector<Glicko2Rating> working;
    working.reserve(ids.size());
    for (const PlayerId& id : ids)
        working.push_back(ratingFor(id));

    glicko2RatingPeriod(working, playerTeams, teamPlaces(result.teamScores));

    for (std::size_t i = 0; i < ids.size(); ++i) {
        working[i].commit();
        ratingFor(ids[i]) = working[i];
    }
}

std::vector<RankingEntry> RatingTable::ranking(std::size_t n) const
{
    std::vector<RankingEntry> entries;
    entries.reserve(ratings_.size());
    for (const auto& [id, rating] : ratings_)
        entries.push_back({id, rating.displayedRating()});
    std::sort(entries.begin(), entries.end(), [](const RankingEntry& a, const RankingEntry& b) {
        if (a.rating != b.rating)
            return a.rating > b.rating;
        return a.id < b.id;
    });
    // An n of 0 gives an empty ranking; an n larger than the table keeps every entry.
    if (entries.size() > n)
        entries.resize(n);
    return entries;
}
