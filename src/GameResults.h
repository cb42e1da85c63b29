#pragma once

#include <string>
#include <vector>

class IAppState;
struct GameRecord;

// The table of finished (or running) games; a click on a row selects it. selectedRow is
// -1 for none.
void drawGameResultsTable(const std::vector<GameRecord>& records, int& selectedRow);
// The players of one record and the result they reported, or the disagreement between
// their reports.
void drawResultDetails(IAppState& app, const std::string& gameName, const GameRecord& record);
// True when two reported result blobs differ; players who reported nothing do not count.
bool resultsDisagree(const GameRecord& record);
