#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Challenge.h"
#include "RatingTable.h"

class HighScoreStore;
class IAppState;
class PlayerDirectory;

// The high-score and ranking tabs of the lobby. The stores and tables hold scores only
// and reach the screens read-only, so drawing lives here and the shown list is the
// caller's. Each high-score view returns the game record id of the row whose
// "Show results" button was pressed this frame.

// One list per co-op challenge beside the chosen list's table.
std::optional<uint16_t> drawChallengeList(IAppState& app, const HighScoreStore& store, std::size_t& selectedList,
                                          const std::vector<Challenge>& challenges, const PlayerDirectory& directory);
// The store's single list of one-player games.
std::optional<uint16_t> drawSinglePlayerList(IAppState& app, const HighScoreStore& store,
                                             const PlayerDirectory& directory);
// The table of one list.
std::optional<uint16_t> drawHighScoreDetails(IAppState& app, const HighScoreStore& store, std::size_t selectedList,
                                             const PlayerDirectory& directory);
void drawRankingsTable(IAppState& app, const std::vector<RankingEntry>& ranking);
