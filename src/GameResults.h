#pragma once

#include <string>
#include <vector>

#include "Credentials.h"
#include "UIAction.h"

class IAppState;
class PlayerDirectory;
struct GameRecord;
struct LobbyViewState;

// The lobby's "Game results" tab: every game the server reports, and the selected one's
// details with its recording download.
void drawGameResultsTab(LobbyViewState& view, IAppState& app, std::vector<UIAction>& actions);
// The table of finished (or running) games; a click on a row selects it. selectedRow is
// -1 for none.
void drawGameResultsTable(const std::vector<GameRecord>& records, int& selectedRow);
// The players of one record and the result they reported, or the disagreement between
// their reports. Without a directory (local recordings) the tooltips show ids alone.
void drawResultDetails(IAppState& app, const std::string& gameName, const PlayerDirectory* directory,
                       const GameRecord& record);
// True when two reported result blobs differ; players who reported nothing do not count.
bool resultsDisagree(const GameRecord& record);
