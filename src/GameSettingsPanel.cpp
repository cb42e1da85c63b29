/*
 * Draws a room's read-only game settings and decides whether this client can play a configuration
 * at all. drawGameSettingsPanel reads every setting through lookup and the challenge and ranked
 * lists through at(). Those reads hold only for configurations that pass playableGame's checks:
 * the game is registered, an index lies inside its list, and a friendly configuration holds every
 * described setting with an allowed choice. drawTeams and drawPlayerCounts are the panel's helpers
 * for the map's teams and the player-count row.
 */
#include "GameSettingsPanel.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "GameConfig.h"
#include "GameRegistry.h"
#include "IGame.h"
#include "ImGuiHelpers.h"
#include "MapLookup.h"
#include "Palette.h"
#include "TeamColours.h"

namespace {

// Lists each team with its slots' colour names, then the exit in the colour of the team's own
// index. Team t gathers the slots whose entry equals t, so a negative entry belongs to no team.
void drawTeams(const std::vector<int32_t>& teams)
{
    ImGui::SeparatorText("Teams");
    int32_t largest = teams.empty() ? -1 : *std::max_element(teams.begin(), teams.end());
    // Teams are shown only when there are fewer team indices than slots. For {0,1}, largest is 1
    // and 2 >= 2, so it shows "No teams."; for {0,0,1,1}, 2 < 4, so two teams are drawn.
    if (teams.empty() || static_cast<std::size_t>(largest) + 1 >= teams.size()) {
        ImGui::TextUnformatted("No teams.");
        return;
    }
    for (int32_t t = 0; t <= largest; ++t) {
        ImGui::Text("Team %d", t + 1);
        ImGui::Indent();
        for (std::size_t s = 0; s < teams.size(); ++s) {
            if (teams[s] != t)
                continue;
            ImGui::TextColored(teamColourVec(s), "%s ", teamColour(s).name);
            // Zero spacing joins the colour name and "player" into one phrase, and the colour
            // name's trailing space keeps the two words apart.
            ImGui::SameLine(/*offset_from_start_x=*/0.0f, /*spacing=*/0.0f);
            ImGui::TextUnformatted("player");
        }
        ImGui::TextUnformatted("Going to ");
        ImGui::SameLine(/*offset_from_start_x=*/0.0f, /*spacing=*/0.0f);
        // The exit takes the colour of team index t, not the colour of any slot.
        ImGui::TextColored(teamColourVec(t), "%s ", teamColour(t).name);
        ImGui::SameLine(/*offset_from_start_x=*/0.0f, /*spacing=*/0.0f);
        ImGui::TextUnformatted("exit");
        ImGui::Unindent();
    }
}

}  // namespace

// Each count first rejoins the previous item's line, so the counts follow the label drawn just
// before the call.
void drawPlayerCounts(uint16_t first, uint16_t last, const ImVec4* colour)
{
    const float right = ImGui::GetWindowWidth();
    // An int counter compared with a uint16_t last cannot wrap, so a last of 65535 still ends the
    // loop; a first greater than last draws nothing.
    for (int count = first; count <= last; ++count) {
        ImGui::SameLine();
        // Once the cursor starts past the window width, the line is ended and the remaining counts
        // are dropped.
        if (ImGui::GetCursorPosX() > right) {
            ImGui::NewLine();
            return;
        }
        if (colour)
            ImGui::TextColored(*colour, "%d", count);
        else
            ImGui::Text("%d", count);
    }
}

void drawGameSettingsPanel(const IGame& game, const GameConfig& config)
{
    // Every setting value and the teams drawn below come from these resolved settings.
    const GameSettings& settings = game.resolveSettings(config.type);
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    ImGui::SeparatorText("Game Settings");
    wrappedText({{"Game:", palette::orange}, {config.gameName}}, gap);

    // The variant's index picks the label; at() throws std::out_of_range for an index outside the
    // game's list.
    if (config.type.index() == coopChallengeType) {
        ImGui::TextWrapped("Co-op or single player challenge, with fixed settings");
        wrappedText({{"Challenge description:", palette::orange},
                     {game.coopChallenges().at(std::get<coopChallengeType>(config.type)).name}},
                    gap);
    } else if (config.type.index() == rankedMatchType) {
        ImGui::TextWrapped("Ranked match, with fixed settings");
        wrappedText({{"Match description:", palette::orange},
                     {game.rankedMatches().at(std::get<rankedMatchType>(config.type)).name}},
                    gap);
    } else {
        ImGui::TextUnformatted("Friendly game");
    }

    ImGui::TextColored(palette::orange, "Allowed player counts:");
    drawPlayerCounts(config.minPlayers, config.maxPlayers, /*colour=*/nullptr);
    ImGui::TextColored(palette::orange, "Delay frames:");
    ImGui::SameLine();
    ImGui::Text("%d", config.delayFrames);
    if (!config.allowGuests)
        ImGui::TextColored(palette::grey, "Private game (guests not allowed)");

    // lookup treats a missing name as an error, so each descriptor's name must be present in the
    // resolved settings.
    for (const SettingDescriptor& descriptor : game.settingDescriptors()) {
        const std::string value = descriptor.isNumber ? std::to_string(lookup(settings.ints, descriptor.name))
                                                      : lookup(settings.strings, descriptor.name);
        wrappedText({{descriptor.description + ":", palette::orange}, {value}}, gap);
    }

    drawTeams(game.slotTeams(settings));
}

const IGame* playableGame(const GameRegistry& games, const GameConfig& config)
{
    const std::vector<std::string>& names = games.names();
    // lookup is reached only for a name that the registry lists.
    if (std::find(names.begin(), names.end(), config.gameName) == names.end())
        return nullptr;
    const IGame* game = games.lookup(config.gameName).get();
    // A negative index, or one at or past the end, is rejected: with a list of 3, only 0 to 2
    // pass.
    auto inList = [](int32_t index, const std::vector<Challenge>& list) {
        return index >= 0 && static_cast<std::size_t>(index) < list.size();
    };
    switch (config.type.index()) {
    case coopChallengeType:
        return inList(std::get<coopChallengeType>(config.type), game->coopChallenges()) ? game : nullptr;
    case rankedMatchType:
        return inList(std::get<rankedMatchType>(config.type), game->rankedMatches()) ? game : nullptr;
    default:
        break;
    }
    // Every panel line and the map's teams read a setting; a friendly configuration must
    // hold each one, and a choice one of its listed values.
    const GameSettings& settings = std::get<friendlyType>(config.type);
    for (const SettingDescriptor& descriptor : game->settingDescriptors()) {
        if (descriptor.isNumber) {
            // A number setting only has to be present; its value is not checked against any range.
            if (!settings.ints.contains(descriptor.name))
                return nullptr;
            continue;
        }
        auto value = settings.strings.find(descriptor.name);
        if (value == settings.strings.end())
            return nullptr;
        const std::vector<std::string>& choices = descriptor.choices;
        // A descriptor with an empty choice list accepts any string; with choices
        // {"small","large"}, the value "medium" is rejected.
        if (!choices.empty() && std::find(choices.begin(), choices.end(), value->second) == choices.end())
            return nullptr;
    }
    return game;
}
