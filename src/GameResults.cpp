/*
 * Draws the lobby's game results tab: a scrolling table of the server's game records beside the
 * selected record's settings, players, results and recording download. The per-player lists in a
 * record may be shorter than its id list. The nameOf, slotOf and reportOf helpers then give "?", a
 * grey slot or no report. The selection lives in view.selectedResult as a record id and is mapped
 * back to a row every frame, so a record that disappears drops the selection. Results disagree
 * when two non-empty reported blobs differ.
 */
#include "GameResults.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <optional>

#include <imgui.h>

#include "GameConfig.h"
#include "GameRecord.h"
#include "GameRegistry.h"
#include "GameResult.h"
#include "GameSettingsPanel.h"
#include "IAppState.h"
#include "IGame.h"
#include "ImGuiHelpers.h"
#include "LobbyViewState.h"
#include "Palette.h"
#include "PlayerDirectory.h"
#include "PlayerTooltips.h"
#include "SplitLayout.h"
#include "TeamColours.h"

namespace {

// Both BeginTable and tableHeightShowingRows use this id, so the height is measured for this
// table.
const char* const resultsTableName = "GameResultsTable";

// What a record lacks for a player is shown as absent.
const std::string unknownName = "?";
const std::vector<uint8_t> noReport;

const std::string& nameOf(const GameRecord& record, std::size_t player)
{
    return player < record.names.size() ? record.names[player] : unknownName;
}

// A missing slot reads as one beyond the team colours, drawn in grey.
uint16_t slotOf(const GameRecord& record, std::size_t player)
{
    // teamColourCount is one past the last team colour, which gives the grey swatch.
    return player < record.slots.size() ? record.slots[player] : static_cast<uint16_t>(teamColourCount);
}

const std::vector<uint8_t>& reportOf(const GameRecord& record, std::size_t player)
{
    return player < record.reportedResults.size() ? record.reportedResults[player] : noReport;
}

std::string localTimeText(uint64_t millisecondsSince1970)
{
    // Milliseconds are dropped; the text shows whole seconds.
    std::time_t seconds = static_cast<std::time_t>(millisecondsSince1970 / 1000);
    std::tm local{};
    // POSIX localtime_r converts to local time.
    localtime_r(&seconds, &local);
    char text[32];
    // The 19 characters of this format fit the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

const char* typeLabel(const GameRecord& record)
{
    // Decodes the whole configuration on every call. The decode result is ignored, so an
    // unreadable configuration keeps the default co-op type and shows "Co-op".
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
    // all_of is true for an empty list, so a record without any report slots counts as none
    // reported.
    return std::all_of(record.reportedResults.begin(), record.reportedResults.end(),
                       [](const std::vector<uint8_t>& blob) { return blob.empty(); });
}

void drawStatus(const GameRecord& record)
{
    // "Running" wins over every other status, even when reports already disagree.
    if (!record.completed)
        ImGui::TextColored(palette::green, "Running");
    else if (noneReported(record))
        ImGui::TextColored(palette::red, "No results");
    else if (resultsDisagree(record))
        ImGui::TextColored(palette::red, "Desynch or disagreement");
    else
        ImGui::TextUnformatted("Completed");
}

std::string joinedNames(const GameRecord& record)
{
    std::string text;
    // Goes by ids, so a missing name shows "?" and extra names are not shown.
    for (std::size_t i = 0; i < record.ids.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += nameOf(record, i);
    }
    return text;
}

float widestText(std::initializer_list<const char*> texts)
{
    float widest = 0.0f;
    for (const char* text : texts)
        widest = std::max(widest, ImGui::CalcTextSize(text).x);
    return widest;
}

// The date column fits any date, whatever the widths of the font's digits.
float dateColumnWidth()
{
    float digit = 0.0f;
    for (char c = '0'; c <= '9'; ++c) {
        const char text[2] = {c, '\0'};
        digit = std::max(digit, ImGui::CalcTextSize(text).x);
    }
    // Fourteen digits plus the five separators "-- ::" make up the 19 characters of the date
    // format. The column is never narrower than "N/A", which shows when time is 0.
    return std::max(14.0f * digit + ImGui::CalcTextSize("-- ::").x, ImGui::CalcTextSize("N/A").x);
}

void drawResultRow(const GameRecord& record, int row, int& selectedRow)
{
    ImGui::TableNextRow();
    // The rows' Selectable labels repeat ("Co-op" and so on), so the row number keeps their ImGui
    // ids apart.
    ImGui::PushID(row);
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(record.time != 0 ? localTimeText(record.time).c_str() : "N/A");
    ImGui::TableNextColumn();
    // SpanAllColumns makes a click anywhere on the row select it.
    if (ImGui::Selectable(typeLabel(record), row == selectedRow, ImGuiSelectableFlags_SpanAllColumns))
        selectedRow = row;
    ImGui::TableNextColumn();
    drawStatus(record);
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(joinedNames(record).c_str());
    ImGui::PopID();
}

}  // namespace

// Compares every report with the first non-empty one; with no reports, or only one, the answer is
// false.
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

void drawGameResultsTable(std::size_t rows, const GameRecordAt& recordAt, int& selectedRow, float mostHeight)
{
    constexpr ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit |
        ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY;
    const ImVec2 size(0.0f, tableHeightShowingRows(resultsTableName, rows, mostHeight));
    if (!ImGui::BeginTable(resultsTableName, /*columns=*/4, flags, size))
        return;
    // Fixed widths, so that the columns keep still while rows scroll past.
    ImGui::TableSetupScrollFreeze(/*cols=*/0, /*rows=*/1);
    ImGui::TableSetupColumn("Date/Time", ImGuiTableColumnFlags_WidthFixed, dateColumnWidth());
    ImGui::TableSetupColumn("Type", ImGuiTableColumnFlags_WidthFixed, widestText({"Co-op", "Ranked", "Friendly"}));
    ImGui::TableSetupColumn("Status", ImGuiTableColumnFlags_WidthFixed,
                            widestText({"Running", "No results", "Desynch or disagreement", "Completed"}));
    ImGui::TableSetupColumn("Players");
    ImGui::TableHeadersRow();
    ImGuiListClipper clipper;
    // The clipper takes an int, so rows beyond INT_MAX are never shown.
    clipper.Begin(static_cast<int>(std::min<std::size_t>(rows, INT_MAX)));
    // Only rows the clipper reports as visible call recordAt, so lookups cost per visible row
    // rather than per record.
    while (clipper.Step())
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row)
            drawResultRow(recordAt(static_cast<std::size_t>(row)), row, selectedRow);
    ImGui::EndTable();
}

void drawResultDetails(IAppState& app, const std::string& gameName, const PlayerDirectory* directory,
                       const GameRecord& record)
{
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    ImGui::SeparatorText("Players");
    ImGui::Indent();
    for (std::size_t i = 0; i < record.ids.size(); ++i) {
        // By position: a record may give two players one slot.
        ImGui::PushID(static_cast<int>(i));
        ImGui::ColorButton("##slot_color", teamColourVec(slotOf(record, i)), ImGuiColorEditFlags_NoTooltip);
        ImGui::SameLine();
        if (wrappedText({{nameOf(record, i)}}, gap))
            playerTooltip(nameOf(record, i), directory, record.ids[i]);
        // An empty report reads as abandoned or disconnected in a completed game, and as still
        // pending in a running one.
        if (reportOf(record, i).empty()) {
            ImGui::SameLine();
            if (record.completed)
                wrappedText({{"(abandoned or disconnected)", palette::red}}, gap);
            else
                wrappedText({{"(waiting for results)"}}, gap);
        }
        ImGui::PopID();
    }
    ImGui::Unindent();
    ImGui::SeparatorText("Results");

    // On disagreement no scores are shown, since there is no single result to show.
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
        wrappedText({{"Result and end state checksums match, across " + std::to_string(count) + " reported results",
                      palette::green}},
                    gap);
    else
        ImGui::TextUnformatted("Single result reported:");
    ImGui::Indent();

    GameResult result;
    // count is at least 1 here, so find_if finds a blob. All non-empty blobs are equal, so the
    // first one stands for every report. A failed decode shows whatever was read.
    decodeGameResult(*std::find_if(record.reportedResults.begin(), record.reportedResults.end(), reported), result);
    std::size_t teams = result.teamScores.size();
    // Fewer teams than players means the teams are numbered; otherwise each team is shown under
    // its player's name.
    bool teamGame = teams < record.ids.size();
    for (std::size_t t = 0; t < teams; ++t) {
        std::string text = app.resultText(gameName, result.teamScores[t], teamGame, false);
        if (teamGame) {
            wrappedText({{"Team " + std::to_string(t + 1) + ": " + text}}, gap);
        } else {
            // The blob comes from a player's client: a team beyond the players has no name.
            const std::string& name = t < record.ids.size() ? nameOf(record, t) : unknownName;
            wrappedText({{std::string(teamColour(t).name) + " ", teamColourVec(t)}, {"(" + name + "): " + text}},
                        /*gap=*/0.0f);
        }
    }
    ImGui::Unindent();
    ImGui::Spacing();
}

namespace {

void drawRecordingSection(IAppState& app, uint16_t id, std::vector<UIAction>& actions)
{
    ImGui::SeparatorText("Recording");
    auto [downloaded, requested] = app.recordingStatus(id);
    if (downloaded)
        ImGui::TextColored(palette::green, "Recording downloaded and available locally");
    else if (requested)
        ImGui::TextColored(palette::orange, "Downloading recording...");
    else if (ImGui::Button("Download recording"))
        actions.push_back(RequestRecordingAction{id});
    ImGui::Spacing();
}

void drawSelectedResult(IAppState& app, uint16_t id, std::vector<UIAction>& actions)
{
    const GameRecord& record = app.serverGameRecord(id);
    GameConfig config;
    decodeGameConfig(record.gameConfig, config);
    // Settings and details need a game the client can play; the recording section does not.
    if (const IGame* game = playableGame(app.games(), config)) {
        drawGameSettingsPanel(*game, config);
        drawResultDetails(app, config.gameName, &app.knownPlayers(), record);
    }
    if (record.completed)
        drawRecordingSection(app, id, actions);
}

int rowOf(const std::vector<uint16_t>& ids, std::optional<uint16_t> id)
{
    auto found = id ? std::find(ids.begin(), ids.end(), *id) : ids.end();
    // -1 for no selection or for an id that is not in the list.
    return found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
}

}  // namespace

void drawGameResultsTab(const Fonts& fonts, LobbyViewState& view, IAppState& app, std::vector<UIAction>& actions)
{
    drawSplitLayout(
        "GameResultsList",
        [&] {
            ImGui::Spacing();
            // Held by value for the frame, so ids[row] in the table callback and ids[selectedRow]
            // below read the same list.
            const std::vector<uint16_t> ids = app.serverGameRecordIds();
            int selectedRow = rowOf(ids, view.selectedResult);
            if (ids.empty()) {
                ImGui::TextUnformatted("No game results yet");
            } else {
                pushFont(fonts, smallFontEntry);
                FontGuard font;
                drawGameResultsTable(
                    ids.size(), [&](std::size_t row) -> const GameRecord& { return app.serverGameRecord(ids[row]); },
                    selectedRow);
            }
            // A selection the lobby client no longer holds is dropped before the details.
            view.selectedResult = selectedRow == -1 ? std::nullopt : std::optional<uint16_t>(ids[selectedRow]);
        },
        "GameResultsDetails",
        [&] {
            ImGui::Spacing();
            ImGui::Indent();
            if (!view.selectedResult)
                ImGui::TextUnformatted("Select a game result to show details");
            else
                drawSelectedResult(app, *view.selectedResult, actions);
        });
}
