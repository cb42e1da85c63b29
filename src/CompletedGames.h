#pragma once

#include <cstdint>
#include <vector>

#include "GameRecord.h"
#include "GameRegistry.h"
#include "HighScoreStore.h"
#include "RatingTable.h"

// The high-score stores and rating tables that completed games are counted in.
struct CompletedGameTables {
    HighScoreStore& glintmarchHighScores;  // one list per Glintmarch co-op challenge
    HighScoreStore& snarvelsHighScores;    // one list: one-player friendly games with default settings
    RatingTable& glintmarchRatings;        // ranked Glintmarch matches
    RatingTable& skyvanesRatings;          // ranked matches of every other game
    RatingTable& snarvelsRatings;          // friendly Snarvels games with default settings
};

// Counts each newly completed game record, in the order of newResults, where it
// belongs: the record with id i is records[i - firstResultIndex], counted in 16 bits as
// record ids are (gameRecordWithId). A record is skipped when no such record is held, its
// configuration does not decode, the registry does not hold its game (a server may list
// games of newer clients), its players did not report one agreed result, or its lists do
// not fit its game. Never throws for anything a record holds.
void processCompletedGames(const std::vector<GameRecord>& records, uint32_t firstResultIndex,
                           const std::vector<uint16_t>& newResults, const GameRegistry& registry,
                           const CompletedGameTables& tables);
