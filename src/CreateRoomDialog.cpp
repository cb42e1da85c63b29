/*
 * Draws the lobby's create-room form with ImGui each frame and, when Create room is pressed,
 * appends a CreateRoomAction holding the description and the encoded GameConfig. drawCreateRoom
 * first picks the game and makes sure that game has settings in the view. It then draws the
 * description, delay and guest controls. The game type combo chooses the path: friendly builds the
 * config from editable settings, while co-op and ranked build it from a challenge list through
 * fixedChoice. Every choice lives in LobbyViewState, so it persists across frames.
 */
#include "CreateRoomDialog.h"

#include <algorithm>
#include <optional>

#include <imgui.h>

#include "GameConfig.h"
#include "GameRegistry.h"
#include "GameSettingsPanel.h"
#include "GameTitles.h"
#include "IAppState.h"
#include "IGame.h"
#include "ImGuiGuards.h"
#include "ImGuiHelpers.h"
#include "LobbyState.h"
#include "LobbyViewState.h"
#include "PlayerDirectory.h"

namespace {

// Indexed by view.gameTypeChoice: 0 friendly, 1 co-op or single player, 2 ranked;
// drawGameTypeCombo and drawCreateRoom both rely on this order.
const char* const gameTypeLabels[] = {"Friendly", "Co-op or single player challenge", "Ranked match"};

bool ownPlayerIsGuest(IAppState& app)
{
    // A player with no lobby record counts as not a guest, so the Allow guests checkbox is shown.
    const std::optional<PlayerRecord>& own = app.lobbyState().player(app.ownPlayerId());
    return own && app.knownPlayers().isGuest(own->id);
}

GameConfig fixedConfig(const LobbyViewState& view, GameType type, const Challenge& challenge)
{
    return GameConfig{view.gameName,        std::move(type),      view.delayFrames,
                      challenge.minPlayers, challenge.maxPlayers, view.allowGuests};
}

// The co-op or ranked configuration of the current choices; absent when the game has
// no such list. A kept index beyond the chosen game's list falls back to its first entry.
std::optional<GameConfig> fixedChoice(LobbyViewState& view, const IGame& game, bool ranked)
{
    // A game named glintmarchTitle keeps its own stored indices, apart from those shared by every
    // other game.
    bool glintmarch = view.gameName == glintmarchTitle;
    uint32_t& kept = ranked ? (glintmarch ? view.glintmarchRankedMatch : view.otherRankedMatch)
                            : (glintmarch ? view.glintmarchChallenge : view.otherChallenge);
    const std::vector<Challenge>& list = ranked ? game.rankedMatches() : game.coopChallenges();
    if (list.empty())
        return std::nullopt;
    // kept is a reference into the view, so the reset persists: with kept 5 and three entries, the
    // combo opens on entry 0 and the view keeps 0.
    if (kept >= list.size())
        kept = 0;
    challengeCombo(ranked ? "Ranked match" : "Challenge", list, kept);
    // The chosen alternative marks co-op or ranked and carries the list index, e.g. ranked entry 2
    // becomes the rankedMatchType alternative holding 2.
    GameType type = ranked ? GameType(std::in_place_index<rankedMatchType>, static_cast<int32_t>(kept))
                           : GameType(std::in_place_index<coopChallengeType>, static_cast<int32_t>(kept));
    return fixedConfig(view, std::move(type), list[kept]);
}

void drawGameTypeCombo(LobbyViewState& view)
{
    bool known = view.gameTypeChoice >= 0 && view.gameTypeChoice < 3;
    if (!ImGui::BeginCombo("Game type", known ? gameTypeLabels[view.gameTypeChoice] : ""))
        return;
    for (int i = 0; i < 3; ++i) {
        bool current = i == view.gameTypeChoice;
        if (ImGui::Selectable(gameTypeLabels[i], current))
            view.gameTypeChoice = i;
        if (current)
            ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
}

}  // namespace

bool stringChoiceCombo(const char* label, const std::vector<std::string>& choices, std::string& selected)
{
    bool changed = false;
    // A closed combo returns false at once and must not reach EndCombo; the preview shows selected
    // even when it is not among the choices.
    if (!ImGui::BeginCombo(label, selected.c_str()))
        return false;
    for (const std::string& choice : choices) {
        bool current = choice == selected;
        if (ImGui::Selectable(choice.c_str(), current)) {
            selected = choice;
            changed = true;
        }
        if (current)
            ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
    return changed;
}

bool challengeCombo(const char* label, const std::vector<Challenge>& challenges, uint32_t& index)
{
    if (challenges.empty()) {
        ImGui::BeginDisabled();
        if (ImGui::BeginCombo(label, ""))
            ImGui::EndCombo();
        ImGui::EndDisabled();
        return false;
    }
    bool changed = false;
    // An index past the list previews as empty instead of reading out of range.
    const char* preview = index < challenges.size() ? challenges[index].name.c_str() : "";
    if (!ImGui::BeginCombo(label, preview))
        return false;
    for (uint32_t i = 0; i < challenges.size(); ++i) {
        bool current = i == index;
        if (ImGui::Selectable(challenges[i].name.c_str(), current)) {
            index = i;
            changed = true;
        }
        if (current)
            ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
    return changed;
}

void editGameSettings(const std::vector<SettingDescriptor>& descriptors, GameSettings& settings)
{
    for (const SettingDescriptor& descriptor : descriptors) {
        if (descriptor.isNumber) {
            ImGui::SliderInt(descriptor.name.c_str(), &settings.ints[descriptor.name], descriptor.minValue,
                             descriptor.maxValue);
        } else {
            std::string& value = settings.strings[descriptor.name];
            const std::vector<std::string>& choices = descriptor.choices;
            // A text value that is not one of the choices is replaced by the first choice before
            // drawing; with no choices it is left as is.
            if (!choices.empty() && std::find(choices.begin(), choices.end(), value) == choices.end())
                value = choices.front();
            stringChoiceCombo(descriptor.name.c_str(), choices, value);
        }
        if (ImGui::IsItemHovered())
            wrappedTooltip(descriptor.description.c_str());
    }
}

void drawCreateRoom(LobbyViewState& view, IAppState& app, std::vector<UIAction>& actions)
{
    const GameRegistry& registry = app.games();
    stringChoiceCombo("Game", registry.names(), view.gameName);
    const IGame& game = *registry.lookup(view.gameName);
    // Settings are kept per game name, so switching games and back keeps edits; a game's defaults
    // are built only the first time it appears.
    auto [entry, added] = view.editedSettings.try_emplace(view.gameName);
    if (added)
        entry->second = makeDefaultSettings(game.settingDescriptors());
    GameSettings& settings = entry->second;

    ImGui::InputText("Room description", view.description, sizeof view.description,
                     ImGuiInputTextFlags_EnterReturnsTrue);
    if (ImGui::IsItemHovered())
        wrappedTooltip("Optional room description");
    const uint8_t minDelay = 10;
    const uint8_t maxDelay = 35;
    // The slider keeps view.delayFrames between 10 and 35 as an unsigned byte.
    ImGui::SliderScalar("Delay frames", ImGuiDataType_U8, &view.delayFrames, &minDelay, &maxDelay);
    if (ImGui::IsItemHovered())
        wrappedTooltip(
            "Delay between input and synched state, in frames. Set higher if you have a bad connection to the server.");
    // A guest cannot create a room closed to guests.
    if (ownPlayerIsGuest(app))
        view.allowGuests = true;
    else
        ImGui::Checkbox("Allow guests", &view.allowGuests);
    drawGameTypeCombo(view);

    std::optional<GameConfig> config;
    bool creatable = true;
    if (view.gameTypeChoice == 0) {
        editGameSettings(game.settingDescriptors(), settings);
        // Friendly rooms allow from 1 player up to what the game reports for the current settings.
        config = GameConfig{view.gameName,
                            gameTypeFromSettings(settings),
                            view.delayFrames,
                            1,
                            static_cast<uint16_t>(game.maxPlayers(settings)),
                            view.allowGuests};
    } else {
        // Choice 1 is co-op; 2, or any other nonzero value, takes the ranked path.
        bool ranked = view.gameTypeChoice != 1;
        config = fixedChoice(view, game, ranked);
        if (config)
            drawGameSettingsPanel(game, *config);
        else if (!ranked)
            ImGui::TextUnformatted("No co-op challenges available for this game.");
        // With no list for the chosen type there is no config and the Create button is disabled;
        // only a missing co-op list gets a message.
        creatable = config.has_value();
    }
    {
        DisabledWithTooltip disabled(!creatable, nullptr);
        if (ImGui::Button("Create room") && config)
            actions.push_back(CreateRoomAction{std::string(view.description), encodeGameConfig(*config)});
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel"))
        view.lobbyPage = 0;
}
