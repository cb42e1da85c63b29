/*
 * Sorts each newly completed game into the high-score store or rating table it counts towards. For
 * each id, the record is looked up, its configuration decoded and the agreed result fetched, and
 * any failure skips that id. The configuration's variant then picks the path. Co-op challenges go
 * to the Glintmarch high scores by challenge index. Ranked matches go to a per-game rating table
 * through the registry's match list. Friendly Snarvels games with default settings go to its high
 * scores or ratings.
 */
#include "CompletedGames.h"

#include <algorithm>
#include <optional>
#include <string>

#include "GameConfig.h"
#include "GameResult.h"
#include "GameTitles.h"
#include "LobbyMessages.h"

namespace {

bool decodeConfig(const std::vector<uint8_t>& bytes, GameConfig& config)
{
    const uint8_t* cursor = bytes.data();
    std::size_t remaining = bytes.size();
    return decodeGameConfig(cursor, remaining, config);
}

// True when no id appears twice: sorting the copy puts duplicates side by side, so {3, 1, 3}
// becomes {1, 3, 3} and adjacent_find finds the pair.
bool idsDiffer(std::vector<PlayerId> ids)
{
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

void countRankedMatch(const GameRecord& record, const std::string& gameName, int32_t match,
                      const GameRegistry& registry, const GameResult& result, const CompletedGameTables& tables)
{
    const IGame& game = *registry.lookup(gameName);
    const std::vector<Challenge>& matches = game.rankedMatches();
    // A match index outside the game's ranked list, whether negative or too large, is not counted.
    if (match < 0 || static_cast<std::size_t>(match) >= matches.size())
        return;
    // Glintmarch has its own table, and every other ranked game shares the Skyvanes table.
    RatingTable& table = gameName == glintmarchTitle ? tables.glintmarchRatings : tables.skyvanesRatings;
    table.updateFromGame(record.ids, record.slots, game.slotTeams(matches[static_cast<std::size_t>(match)].settings),
                         result);
}

void countFriendlyGame(const GameRecord& record, uint16_t id, const std::string& gameName, const GameSettings& settings,
                       const GameRegistry& registry, const GameResult& result, const CompletedGameTables& tables)
{
    if (gameName != snarvelsTitle)
        return;
    const IGame& snarvels = *registry.lookup(snarvelsTitle);
    const GameSettings defaults = snarvels.makeDefaultSettings();
    // Any string or int setting changed from the defaults keeps the game out of both Snarvels
    // tables.
    if (settings.strings != defaults.strings || settings.ints != defaults.ints)
        return;
    // A one-player game goes into high-score list 0, and a game with more players is rated only
    // when no player appears twice.
    if (record.ids.size() == 1)
        tables.snarvelsHighScores.insert(0, id, result);
    else if (idsDiffer(record.ids))
        tables.snarvelsRatings.updateFromGame(record.ids, record.slots, snarvels.slotTeams(settings), result);
}

}  // namespace

void processCompletedGames(const std::vector<GameRecord>& records, uint32_t firstResultIndex,
                           const std::vector<uint16_t>& newResults, const GameRegistry& registry,
                           const CompletedGameTables& tables)
{
    for (uint16_t id : newResults) {
        const GameRecord* record = gameRecordWithId(records, firstResultIndex, id);
        if (!record)
            continue;
        GameConfig config;
        if (!decodeConfig(record->gameConfig, config))
            continue;
        const std::optional<std::vector<uint8_t>> blob = record->agreedResult();
        if (!blob)
            continue;
        GameResult result;
        decodeGameResult(*blob, result);

        switch (config.type.index()) {
        case coopChallengeType: {
            const int32_t challenge = std::get<coopChallengeType>(config.type);
            // A negative challenge index is not counted.
            if (challenge >= 0)
                tables.glintmarchHighScores.insert(static_cast<uint32_t>(challenge), id, result);
            break;
        }
        case rankedMatchType:
            countRankedMatch(*record, config.gameName, std::get<rankedMatchType>(config.type), registry, result,
                             tables);
            break;
        case friendlyType:
            countFriendlyGame(*record, id, config.gameName, std::get<friendlyType>(config.type), registry, result,
                              tables);
            break;
        }
    }
}
