/*
 * Implements the shared parts of a game definition. The "Map" setting picks an entry of maps_,
 * which yields player counts, slot teams and a start map. Room types are resolved to settings by
 * index into the challenge and ranked-match lists. Range checks turn bad indices, slots and number
 * settings into std::runtime_error rather than undefined indexing.
 */
#include "IGame.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "AssertCondition.h"
#include "GameStartInfo.h"
#include "MapLookup.h"

namespace {

// The index comes from a room record or a decoded configuration, so it is checked here
// rather than trusted.
const Challenge& challengeAt(const std::vector<Challenge>& list, int32_t index, const char* kind,
                             const std::string& gameName)
{
    // The sign is tested before the cast, since a negative index cast to size_t would become huge
    // and only then fail.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        throw std::runtime_error(std::string(kind) + " index " + std::to_string(index) + " is out of range for " +
                                 gameName + ", which has " + std::to_string(list.size()));
    return list[static_cast<std::size_t>(index)];
}

}  // namespace

IGame::~IGame() = default;

int IGame::maxPlayers(const GameSettings& settings) const
{
    return chosenMap(settings).maxPlayers;
}

std::vector<int32_t> IGame::slotTeams(const GameSettings& settings) const
{
    return chosenMap(settings).slotTeams;
}

uint16_t IGame::tutorialCount() const
{
    return 0;
}

IGame::TutorialInfo IGame::tutorialInfo(uint16_t) const
{
    // tutorialCount is 0 here, so any index a caller passes is already out of range.
    BV_ASSERT(false);
    return {};
}

GameSettings IGame::tutorialSettings(uint16_t) const
{
    BV_ASSERT(false);
    return {};
}

GameSettings IGame::makeDefaultSettings() const
{
    // The global overload is named explicitly; an unqualified call would resolve to this member
    // and recurse.
    return ::makeDefaultSettings(settingDescriptors_);
}

const GameSettings& IGame::resolveSettings(const GameType& type) const
{
    // The alternatives are told apart by index: a challenge or ranked match holds an index into
    // its list, and a friendly game holds its own settings.
    switch (type.index()) {
    case coopChallengeType:
        return challengeAt(coopChallenges_, std::get<coopChallengeType>(type), "Co-op challenge", name()).settings;
    case rankedMatchType:
        return challengeAt(rankedMatches_, std::get<rankedMatchType>(type), "Ranked match", name()).settings;
    default:
        // Also the valueless case, which std::get reports as bad_variant_access.
        return std::get<friendlyType>(type);
    }
}

MapInfo IGame::startMap(const GameStartInfo& start) const
{
    // Slots are checked against the map's player count before a copy of the map is returned.
    const MapInfo& map = chosenMap(start.settings);
    for (uint16_t slot : start.playerSlots)
        if (slot >= map.maxPlayers)
            throw std::runtime_error("Player slot " + std::to_string(slot) + " does not exist on the map " + map.name);
    return map;
}

const MapInfo& IGame::chosenMap(const GameSettings& settings) const
{
    // The outer lookup finds the map name in the string settings, and the inner one finds that map
    // in maps_; either can throw.
    return lookup(maps_, lookup(settings.strings, mapSetting));
}

SettingDescriptor IGame::mapDescriptor(bool MapInfo::*listingFlag) const
{
    SettingDescriptor descriptor;
    descriptor.name = mapSetting;
    descriptor.description = "Game world to play in";
    descriptor.isNumber = false;
    for (const auto& [mapName, map] : maps_)
        if (map.*listingFlag)
            descriptor.choices.push_back(mapName);
    // maps_ is unordered, so the choices are sorted to give every client the same list and the
    // same default.
    std::sort(descriptor.choices.begin(), descriptor.choices.end());
    // With no listed map, defaultChoice keeps its default value.
    if (!descriptor.choices.empty())
        descriptor.defaultChoice = descriptor.choices.front();
    return descriptor;
}

Challenge IGame::challengeOnMap(const std::string& name, uint16_t players, const std::string& map) const
{
    Challenge challenge;
    challenge.name = name;
    challenge.settings = makeDefaultSettings();
    challenge.settings.strings[mapSetting] = map;
    challenge.minPlayers = players;
    challenge.maxPlayers = players;
    return challenge;
}

int32_t checkedSetting(const IGame& game, const GameSettings& settings, const std::string& name)
{
    // Every descriptor with this name is checked. For example, with a range of 1 to 10, a value of
    // 12 throws, while a setting with no descriptor returns unchecked.
    const int32_t value = lookup(settings.ints, name);
    for (const SettingDescriptor& descriptor : game.settingDescriptors()) {
        if (descriptor.name == name && (value < descriptor.minValue || value > descriptor.maxValue))
            throw std::runtime_error("Setting \"" + name + "\" is out of range: " + std::to_string(value));
    }
    return value;
}
