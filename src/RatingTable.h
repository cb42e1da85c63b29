#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Credentials.h"
#include "GameResult.h"
#include "Glicko2.h"
#include "PlayerDirectory.h"

// One row of a ranking: a player and its displayed rating.
struct RankingEntry {
    PlayerId id;
    double rating = 0.0;
};

// The Glicko-2 ratings of every player seen in one kind of game.
class RatingTable {
public:
    // The stored rating; a player not yet in the table is added with the default one.
    Glicko2Rating& ratingFor(const PlayerId& id);

    // Counts one finished game: player i plays for team slotTeams[slots[i]], and the
    // result's teams are placed by their score vectors. A game in which an id repeats is
    // reported on the standard error stream and not counted. A game whose lists do not
    // fit together (a slot list not as long as the id list, a slot without a team, a
    // team the result does not have) is not counted either.
    void updateFromGame(const std::vector<PlayerId>& ids, const std::vector<uint16_t>& slots,
                        const std::vector<int>& slotTeams, const GameResult& result);

    // Every player with its displayed rating, highest first (equal ratings by ascending
    // id), cut to the first n.
    std::vector<RankingEntry> ranking(std::size_t n) const;

private:
    std::unordered_map<PlayerId, Glicko2Rating, PlayerIdHash> ratings_;
};
