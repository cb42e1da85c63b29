#include <algorithm>
#include <string>
#include <vector>

#include <imgui.h>

#include "GameRecord.h"
#include "HighScoreStore.h"
#include "IAppState.h"
#include "ImGuiGuards.h"
#include "ImGuiHelpers.h"
#include "Palette.h"
#include "PlayerDirectory.h"

namespace {

constexpr ImGuiTableFlags tableFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit;

// The record's first player as recorded, with the current name below where it differs,
// each cut to the column. Names come from players, so they are never read as a format.
void drawFirstPlayer(const GameRecord& record, const PlayerDirectory& directory)
{
    if (record.ids.empty() || record.names.empty())
        return;
    const std::string& recorded = record.names.front();
    const std::string current = directory.name(record.ids.front());
    ellipsizedText(recorded);
    if (!current.empty() && current != recorded)
        ellipsizedText("(" + current + ")");
}

}  // namespace

void HighScoreStore::drawTable(const Fonts& fonts, IAppState& app, const PlayerDirectory& directory) const
{
    ImGui::Spacing();
    if (lists_.empty() || lists_.front().empty()) {
        centredTextColored("No scores yet for this challenge", palette::white);
        return;
    }
    if (!ImGui::BeginTable("HighScoreTable", /*columns=*/2, tableFlags))
        return;
    ImGui::TableSetupColumn("Player", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Result");
    ImGui::TableHeadersRow();
    pushFont(fonts, smallFontEntry);
    FontGuard font;
    const std::vector<uint16_t> held = app.serverGameRecordIds();
    for (const HighScoreEntry& entry : lists_.front()) {
        // The record may have left the lobby client's window of records: the result still shows.
        const bool isHeld = std::find(held.begin(), held.end(), entry.gameRecordIndex) != held.end();
        const GameRecord* record = isHeld ? &app.serverGameRecord(entry.gameRecordIndex) : nullptr;
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        if (record)
            drawFirstPlayer(*record, directory);
        ImGui::TableSetColumnIndex(1);
        const bool teamGame = record && record->ids.size() > 1;
        ImGui::Text("%s", app.resultText(name_, entry.scores, teamGame, /*brief=*/false).c_str());
    }
    ImGui::EndTable();
}
