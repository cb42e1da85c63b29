#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Challenge.h"
#include "GameSettings.h"
#include "GameType.h"
#include "IRunningGame.h"
#include "MapInfo.h"
#include "SettingDescriptor.h"

struct GameStartInfo;

// A game's fixed description: its settings, maps, challenges, ranked matches and
// tutorials, the text of a team's score, and how a running game is made. A definition
// is immutable once built and must be owned by a shared pointer, since every running
// game keeps its definition alive through one.
class IGame : public std::enable_shared_from_this<IGame> {
public:
    struct TutorialInfo {
        std::string title;
        std::string goal;
        std::string help;
    };

    // The setting that names the map a game is played on.
    static constexpr const char* mapSetting = "Map";

    virtual ~IGame();

    // The game's title: its key in the registry and a room configuration's gameName.
    virtual std::string name() const = 0;
    // Throws std::bad_weak_ptr when the definition is not owned by a shared pointer.
    virtual std::unique_ptr<IRunningGame> createRunningGame(const GameStartInfo& start) = 0;
    // teamGame: the game has fewer teams than players; brief: the mobile short form.
    virtual std::string scoreText(const std::vector<int64_t>& teamScore, bool teamGame, bool brief) const = 0;
    // The player slots of the map that the "Map" setting names.
    virtual int maxPlayers(const GameSettings& settings) const;
    // The team of each slot of the map that the "Map" setting names.
    virtual std::vector<int32_t> slotTeams(const GameSettings& settings) const;
    virtual uint16_t tutorialCount() const;
    // Callers ask tutorialCount first; an index at or beyond it is a fault of the client.
    virtual TutorialInfo tutorialInfo(uint16_t index) const;
    virtual GameSettings tutorialSettings(uint16_t index) const;

    // Every setting at its default.
    GameSettings makeDefaultSettings() const;
    // The settings a room plays. The reference lives as long as the definition (a
    // challenge or ranked match) or the GameType (a friendly game). An index that is not
    // in its list throws std::runtime_error; a valueless type std::bad_variant_access.
    const GameSettings& resolveSettings(const GameType& type) const;

    const std::vector<SettingDescriptor>& settingDescriptors() const { return settingDescriptors_; }
    const std::vector<Challenge>& coopChallenges() const { return coopChallenges_; }
    const std::vector<Challenge>& rankedMatches() const { return rankedMatches_; }
    const std::unordered_map<std::string, MapInfo>& maps() const { return maps_; }

protected:
    // A copy of the map that the start settings name, for createRunningGame. A missing
    // setting or map throws std::out_of_range; a player slot the map does not have
    // throws std::runtime_error, since slots come from the lobby or a recording.
    MapInfo startMap(const GameStartInfo& start) const;
    // The "Map" choice over the maps that carry listingFlag, in ascending byte order,
    // the first being the default.
    SettingDescriptor mapDescriptor(bool MapInfo::*listingFlag) const;
    // A challenge or ranked match for exactly that many players: every setting at its
    // default but the map.
    Challenge challengeOnMap(const std::string& name, uint16_t players, const std::string& map) const;

    std::vector<SettingDescriptor> settingDescriptors_;
    std::vector<Challenge> coopChallenges_;
    std::vector<Challenge> rankedMatches_;
    std::unordered_map<std::string, MapInfo> maps_;

private:
    // The map that the "Map" setting names; a missing setting or map throws
    // std::out_of_range.
    const MapInfo& chosenMap(const GameSettings& settings) const;
};

// The number setting of that name, for a running game's constructor. Settings arrive with
// the room from the lobby server or a recording, so a value outside its descriptor's range
// throws std::runtime_error ("Setting "<name>" is out of range: <value>") alike on every
// client rather than reaching the simulation; a missing setting throws std::out_of_range.
int32_t checkedSetting(const IGame& game, const GameSettings& settings, const std::string& name);
