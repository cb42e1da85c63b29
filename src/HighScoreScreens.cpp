/*
 * Draws the high-score and rankings screens with ImGui. drawChallengeList and drawSinglePlayerList
 * draw a selectable list on the left and pass the chosen list's index to drawHighScoreDetails.
 * That function draws a clipped table of the list's entries beside it and returns the game record
 * index of a clicked "Show results" button, if any. Player names come from the server game records
 * the app still holds and from the player directory. drawRankingsTable shows each rated player's
 * name from the directory, with an id tooltip.
 */
#include "HighScoreScreens.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "GameRecord.h"
#include "HighScoreStore.h"
#include "IAppState.h"
#include "ImGuiHelpers.h"
#include "Palette.h"
#include "PlayerDirectory.h"
#include "PlayerTooltips.h"

namespace {

constexpr float challengeListShare = 0.3f;

constexpr ImGuiTableFlags tableFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit;

// The list to choose from, taking 30 % of the width; selectedList follows a click.
void drawListChoice(const std::vector<std::string>& names, std::size_t& selectedList)
{
    // The list child takes 30 % of the available width; a height of 0 fills the remaining height.
    if (ImGui::BeginChild("ChallengeList", ImVec2(ImGui::GetContentRegionAvail().x * challengeListShare, 0.0f),
                          ImGuiChildFlags_Borders)) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Ids taken from the index keep two entries with the same name from sharing one ImGui
            // id.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(names[i].c_str(), i == selectedList))
                selectedList = i;
            ImGui::PopID();
        }
    }
    // EndChild runs whether or not BeginChild returned true, as ImGui requires.
    ImGui::EndChild();
}

// The recorded names, each followed by the current one where that differs; a name the
// record lacks shows as "?".
std::string playersText(const GameRecord& record, const PlayerDirectory& directory)
{
    std::string text;
    for (std::size_t j = 0; j < record.ids.size(); ++j) {
        if (j > 0)
            text += ", ";
        const std::string recorded = j < record.names.size() ? record.names[j] : "?";
        text += recorded;
        // An empty current name from the directory means nothing is appended after the recorded
        // name.
        std::string current = directory.name(record.ids[j]);
        if (!current.empty() && current != recorded)
            text += " (" + current + ")";
    }
    return text;
}

}  // namespace

std::optional<uint16_t> drawChallengeList(IAppState& app, const HighScoreStore& store, std::size_t& selectedList,
                                          const std::vector<Challenge>& challenges, const PlayerDirectory& directory)
{
    if (challenges.empty()) {
        ImGui::TextUnformatted("No co-op challenges available");
        return std::nullopt;
    }
    // A selection left over from a longer challenge list falls back to the first entry.
    if (selectedList >= challenges.size())
        selectedList = 0;
    std::vector<std::string> names;
    for (const Challenge& challenge : challenges)
        names.push_back(challenge.name);
    drawListChoice(names, selectedList);
    return drawHighScoreDetails(app, store, selectedList, directory);
}

std::optional<uint16_t> drawSinglePlayerList(IAppState& app, const HighScoreStore& store,
                                             const PlayerDirectory& directory)
{
    // The local selection resets every frame, so list 0 is always the one shown and a click has no
    // lasting effect.
    std::size_t selectedList = 0;
    drawListChoice({"Snarvels single player"}, selectedList);
    return drawHighScoreDetails(app, store, /*selectedList=*/0, directory);
}

std::optional<uint16_t> drawHighScoreDetails(IAppState& app, const HighScoreStore& store, std::size_t selectedList,
                                             const PlayerDirectory& directory)
{
    std::optional<uint16_t> result;
    // SameLine places the details to the right of the list child drawn just before.
    ImGui::SameLine();
    if (ImGui::BeginChild("HighScoreDetails", autoSize, ImGuiChildFlags_Borders)) {
        ImGui::Spacing();
        // A store with fewer lists than the game has challenges shows them as empty.
        static const std::vector<HighScoreEntry> none;
        const std::vector<HighScoreEntry>& list =
            selectedList < store.lists().size() ? store.lists()[selectedList] : none;
        // A copy of the held record ids is taken once per frame, and an entry's record is fetched
        // only when its index is in it.
        const std::vector<uint16_t> held = app.serverGameRecordIds();
        if (list.empty()) {
            ImGui::TextUnformatted("No scores yet for this challenge");
        } else if (ImGui::BeginTable("HighScoreTable", /*columns=*/4, tableFlags)) {
            ImGui::TableSetupColumn("Rank");
            ImGui::TableSetupColumn("Result");
            ImGui::TableSetupColumn("Players", ImGuiTableColumnFlags_WidthStretch);
            ImGui::TableSetupColumn("");
            ImGui::TableHeadersRow();
            ImGuiListClipper clipper;
            clipper.Begin(static_cast<int>(list.size()));
            while (clipper.Step()) {
                for (int k = clipper.DisplayStart; k < clipper.DisplayEnd; ++k) {
                    const HighScoreEntry& entry = list[static_cast<std::size_t>(k)];
                    // The record may have left the lobby client's window of records.
                    bool isHeld = std::find(held.begin(), held.end(), entry.gameRecordIndex) != held.end();
                    const GameRecord* record = isHeld ? &app.serverGameRecord(entry.gameRecordIndex) : nullptr;
                    ImGui::TableNextRow();
                    ImGui::TableNextColumn();
                    // The rank is the entry's position in the list, counted from 1.
                    ImGui::Text("%d", k + 1);
                    ImGui::TableNextColumn();
                    // A record with more than one player id counts as a team game; an entry
                    // without a held record counts as a single-player game.
                    bool teamGame = record && record->ids.size() > 1;
                    ImGui::Text("%s", app.resultText(store.name(), entry.scores, teamGame, false).c_str());
                    ImGui::TableNextColumn();
                    // Without a held record, the players column stays empty.
                    ellipsizedText(record ? playersText(*record, directory) : std::string());
                    ImGui::TableNextColumn();
                    // Every row's button has the same label, so the row index keeps their ids
                    // apart.
                    ImGui::PushID(k);
                    // Only a click sets the result; otherwise nullopt is returned.
                    if (ImGui::Button("Show results"))
                        result = entry.gameRecordIndex;
                    ImGui::PopID();
                }
            }
            ImGui::EndTable();
        }
    }
    ImGui::EndChild();
    return result;
}

void drawRankingsTable(IAppState& app, const std::vector<RankingEntry>& ranking)
{
    ImGui::Spacing();
    if (ranking.empty()) {
        ImGui::TextUnformatted("No ranked players yet");
        return;
    }
    // If the table does not begin, nothing more is drawn and EndTable is skipped.
    if (!ImGui::BeginTable("RankingsTable", /*columns=*/3, tableFlags))
        return;
    ImGui::TableSetupColumn("Rank");
    ImGui::TableSetupColumn("Player", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Rating");
    ImGui::TableHeadersRow();
    const PlayerDirectory& directory = app.knownPlayers();
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(ranking.size()));
    while (clipper.Step()) {
        for (int k = clipper.DisplayStart; k < clipper.DisplayEnd; ++k) {
            const RankingEntry& entry = ranking[static_cast<std::size_t>(k)];
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("%d", k + 1);
            ImGui::TableNextColumn();
            std::string name = directory.name(entry.id);
            // An empty name from the directory shows as "guest player", with no id tooltip.
            if (name.empty()) {
                ImGui::TextColored(palette::orange, "guest player");
            } else {
                ellipsizedText(name);
                if (ImGui::IsItemHovered())
                    idTooltip(entry.id);
            }
            ImGui::TableNextColumn();
            // The rating is truncated toward zero, so 1499.8 shows as 1499.
            ImGui::Text("%d", static_cast<int>(entry.rating));
        }
    }
    ImGui::EndTable();
}
