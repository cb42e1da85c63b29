#include "GameResults.h"

#include <algorithm>
#include <ctime>

#include <imgui.h>

#include "GameConfig.h"
#include "GameRecord.h"
#include "GameRegistry.h"
#include "GameResult.h"
#include "GameSettingsPanel.h"
#include "HexPrefix.h"
#include "IAppState.h"
#include "IGame.h"
#include "LobbyViewState.h"
#include "Palette.h"
#include "PlayerDirectory.h"
#include "PlayerTooltips.h"
#include "SplitLayout.h"
#include "TeamColours.h"

namespace {

std::string localTimeText(uint64_t millisecondsSince1970)
{
    std::time_t seconds = static_cast<std::time_t>(millisecondsSince1970 / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

const char* typeLabel(const GameRecord& record)
{
    GameConfig config;
    decodeGameConfig(record.gameConfig, config);
    switch (config.type.index()) {
    case coopChallengeType:
        return "Co-op";
    case rankedMatchType:
        return "Ranked";
    default:
        return "Friendly";
    }
}

bool noneReported(const GameRecord& record)
{
    return std::all_of(record.reportedResults.begin(), record.reportedResults.end(),
                       [](const std::vector<uint8_t>& blob) { return blob.empty(); });
}

void drawStatus(const GameRecord& record)
{
    if (!record.completed)
        ImGui::TextColored(palette::green, "Running");
    else if (noneReported(record))
        ImGui::TextColored(palette::red, "No results");
    else if (resultsDisagree(record))
        ImGui::TextColored(palette::red, "Desynch or disagreement");
    else
        ImGui::TextUnformatted("Completed");
}

std::string joinedNames(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty())
            text += ", ";
        text += name;
    }
    return text;
}

}  // namespace

bool resultsDisagree(const GameRecord& record)
{
    const std::vector<uint8_t>* first = nullptr;
    for (const std::vector<uint8_t>& blob : record.reportedResults) {
        if (blob.empty())
            continue;
        if (!first)
            first = &blob;
        else if (blob != *first)
            return true;
    }
    return false;
}

void drawGameResultsTable(const std::vector<GameRecord>& records, int& selectedRow)
{
    if (!ImGui::BeginTable("GameResultsTable", 4,
                           ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit))
        return;
    ImGui::TableSetupColumn("Date/Time");
    ImGui::TableSetupColumn("Type");
    ImGui::TableSetupColumn("Status");
    ImGui::TableSetupColumn("Players");
    ImGui::TableHeadersRow();
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        const GameRecord& record = records[i];
        ImGui::TableNextRow();
        ImGui::PushID(i);
        ImGui::TableSetColumnIndex(0);
        ImGui::TextUnformatted(record.time != 0 ? localTimeText(record.time).c_str() : "N/A");
        ImGui::TableSetColumnIndex(1);
        if (ImGui::Selectable(typeLabel(record), i == selectedRow, ImGuiSelectableFlags_SpanAllColumns))
            selectedRow = i;
        ImGui::TableSetColumnIndex(2);
        drawStatus(record);
        ImGui::TableSetColumnIndex(3);
        ImGui::TextUnformatted(joinedNames(record.names).c_str());
        ImGui::PopID();
    }
    ImGui::EndTable();
}

void drawResultDetails(IAppState& app, const std::string& gameName, const PlayerDirectory* directory,
                       const GameRecord& record)
{
    ImGui::SeparatorText("Players");
    ImGui::Indent();
    for (std::size_t i = 0; i < record.ids.size(); ++i) {
        // A record's lists may be shorter than its ids; at() ends such a record on the
        // error screen instead of reading past them.
        uint16_t slot = record.slots.at(i);
        ImGui::PushID(slot);
        ImGui::ColorButton("##slot_color", teamColourVec(slot), ImGuiColorEditFlags_NoTooltip);
        ImGui::SameLine();
        ImGui::TextUnformatted(record.names.at(i).c_str());
        if (ImGui::IsItemHovered())
            playerTooltip(record.names[i], directory, record.ids[i]);
        if (record.reportedResults.at(i).empty()) {
            ImGui::SameLine();
            if (record.completed)
                ImGui::TextColored(palette::red, "(abandoned or disconnected)");
            else
                ImGui::TextUnformatted("(waiting for results)");
        }
        ImGui::PopID();
    }
    ImGui::Unindent();
    ImGui::SeparatorText("Results");

    if (resultsDisagree(record)) {
        ImGui::TextColored(palette::red, "Desynch or disagreement about results!");
        ImGui::Spacing();
        return;
    }
    auto reported = [](const std::vector<uint8_t>& blob) { return !blob.empty(); };
    int count = static_cast<int>(std::count_if(record.reportedResults.begin(), record.reportedResults.end(), reported));
    if (count == 0) {
        ImGui::TextColored(palette::red, "No reported results");
        ImGui::Spacing();
        return;
    }
    if (count > 1)
        ImGui::TextColored(palette::green, "Result and end state checksums match, across %d reported results", count);
    else
        ImGui::TextUnformatted("Single result reported:");
    ImGui::Indent();

    GameResult result;
    decodeGameResult(*std::find_if(record.reportedResults.begin(), record.reportedResults.end(), reported), result);
    std::size_t teams = result.teamScores.size();
    bool teamGame = teams < record.ids.size();
    for (std::size_t t = 0; t < teams; ++t) {
        std::string text = app.resultText(gameName, result.teamScores[t], teamGame, false);
        if (teamGame) {
            ImGui::Text("Team %d: %s", static_cast<int>(t) + 1, text.c_str());
        } else {
            // The blob comes from a player's client: a team beyond the players has no name.
            const std::string none;
            const std::string& name = t < record.names.size() ? record.names[t] : none;
            ImGui::TextColored(teamColourVec(t), "%s ", teamColour(t).name);
            ImGui::SameLine(0.0f, 0.0f);
            ImGui::Text("(%s): %s", name.c_str(), text.c_str());
        }
    }
    ImGui::Unindent();
    ImGui::Spacing();
}

namespace {

void drawRecordingSection(IAppState& app, int id, std::vector<UIAction>& actions)
{
    ImGui::SeparatorText("Recording");
    auto [downloaded, requested] = app.recordingStatus(static_cast<uint16_t>(id));
    if (downloaded)
        ImGui::TextColored(palette::green, "Recording downloaded and available locally");
    else if (requested)
        ImGui::TextColored(palette::orange, "Downloading recording...");
    else if (ImGui::Button("Download recording"))
        actions.push_back(RequestRecordingAction{static_cast<uint16_t>(id)});
    ImGui::Spacing();
}

void drawSelectedResult(IAppState& app, int id, std::vector<UIAction>& actions)
{
    const GameRecord& record = app.serverGameRecord(id);
    GameConfig config;
    decodeGameConfig(record.gameConfig, config);
    if (const IGame* game = playableGame(app.games(), config)) {
        drawGameSettingsPanel(*game, config);
        drawResultDetails(app, config.gameName, &app.knownPlayers(), record);
    }
    if (record.completed)
        drawRecordingSection(app, id, actions);
}

}  // namespace

void drawGameResultsTab(LobbyViewState& view, IAppState& app, std::vector<UIAction>& actions)
{
    drawSplitLayout(
        "GameResultsList",
        [&] {
            ImGui::Spacing();
            std::vector<int> ids = app.serverGameRecordIds();
            auto found = std::find(ids.begin(), ids.end(), view.selectedResult);
            int selectedRow = found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
            if (ids.empty()) {
                ImGui::TextUnformatted("No game results yet");
            } else {
                std::vector<GameRecord> records;
                for (int id : ids)
                    records.push_back(app.serverGameRecord(id));
                drawGameResultsTable(records, selectedRow);
            }
            // A selection the lobby client no longer holds is dropped before the details.
            view.selectedResult = selectedRow == -1 ? -1 : ids[selectedRow];
        },
        "GameResultsDetails",
        [&] {
            ImGui::Spacing();
            ImGui::Indent();
            if (view.selectedResult == -1)
                ImGui::TextUnformatted("Select a game result to show details");
            else
                drawSelectedResult(app, view.selectedResult, actions);
        });
}
