#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Credentials.h"
#include "UIAction.h"

class Fonts;
class IAppState;
class PlayerDirectory;
struct GameRecord;
struct LobbyViewState;

// The lobby's "Game results" tab: every game the server reports, and the selected one's
// details with its recording download.
void drawGameResultsTab(const Fonts& fonts, LobbyViewState& view, IAppState& app, std::vector<UIAction>& actions);

// The record in a given row of the results table.
using GameRecordAt = std::function<const GameRecord&(std::size_t row)>;
// The table of finished (or running) games in a scrolling region of the region's width, as
// tall as every row needs with its scroll bar but no taller than mostHeight (the rest of
// the region when 0); only the rows in view are drawn, so a table of any length costs the
// same. A click on a row selects it; selectedRow is -1 for none.
void drawGameResultsTable(std::size_t rows, const GameRecordAt& recordAt, int& selectedRow, float mostHeight = 0.0f);

// The players of one record and the result they reported, or the disagreement between
// their reports. Without a directory (local recordings) the tooltips show ids alone.
// The per-player lists come from servers and files and may be shorter than the ids: a
// missing name shows as "?", a missing slot in grey, a missing report as none.
void drawResultDetails(IAppState& app, const std::string& gameName, const PlayerDirectory* directory,
                       const GameRecord& record);
// True when two reported result blobs differ; players who reported nothing do not count.
bool resultsDisagree(const GameRecord& record);
