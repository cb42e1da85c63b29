/*
 * Provides an IGame for tests with three fixed maps, a map setting and a rounds setting, and a
 * running game that only keeps what it was started with. createRunningGame gives each new
 * FakeRunningGame a shared pointer back to its FakeGame, through shared_from_this. A FakeGame must
 * therefore be owned by a std::shared_ptr before it starts a game.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameStartInfo.h"
#include "IGame.h"
#include "IRunningGame.h"

// A running game that does nothing but keep what it was made from.
class FakeRunningGame : public IRunningGame {
public:
    // Keeps the defining game alive through a shared pointer and passes the start information to
    // the base class.
    FakeRunningGame(std::shared_ptr<IGame> game, const GameStartInfo& start, MapInfo map)
        : IRunningGame(start), game_(std::move(game)), map_(std::move(map))
    {
    }

    IGame* game() override { return game_.get(); }
    void handleEvent(const SDL_Event&) override {}
    void updateWith(const bool*, uint64_t) override {}
    void render() override {}
    // Reports itself finished at once, and its result is always an empty GameResult.
    bool isFinished() override { return true; }
    bool isFinishedAfterDelay() override { return true; }
    void result(GameResult& out) override { out = GameResult{}; }
    PlayerOrders takeLocalOrders() override { return {}; }
    void frameAdvance(const FrameOrders&, PlayerOrders) override {}
    void endNow() override {}
    uint32_t currentFrame() override { return 0; }
    bool evaluateCondition(const std::string&) const override { return false; }
    void injectOrder(const std::string&) override {}

    // Let a test read back the map chosen and the values kept from the start.
    const MapInfo& map() const { return map_; }
    int localPlayer() const { return localPlayer_; }
    uint8_t delayFrames() const { return delayFrames_; }
    const std::vector<uint16_t>& playerSlots() const { return playerSlots_; }
    const std::vector<std::string>& playerNames() const { return playerNames_; }

private:
    std::shared_ptr<IGame> game_;
    MapInfo map_;
};

// A small definition: maps "B" and "A" offered, "Hidden" playable only by its challenge;
// two co-op challenges and one ranked match.
class FakeGame : public IGame {
public:
    explicit FakeGame(std::string name = "Fake") : name_(std::move(name))
    {
        // B offers two slots, on teams 0 and 1; A offers three slots, two of them on team 0.
        // Hidden is not listed, so only its challenge reaches it.
        maps_["B"] = makeMap("B", 2, {0, 1}, true);
        maps_["A"] = makeMap("A", 3, {0, 0, 1}, true);
        maps_["Hidden"] = makeMap("Hidden", 1, {0}, false);

        // The first setting picks among the maps flagged by listedOther.
        settingDescriptors_.push_back(mapDescriptor(&MapInfo::listedOther));
        SettingDescriptor rounds;
        rounds.name = "Rounds";
        rounds.description = "Rounds to play";
        rounds.minValue = 1;
        rounds.maxValue = 9;
        rounds.defaultValue = 3;
        settingDescriptors_.push_back(rounds);

        // Each challenge names a player count and a map.
        coopChallenges_.push_back(challengeOnMap("Solo hidden", 1, "Hidden"));
        coopChallenges_.push_back(challengeOnMap("Pair on B", 2, "B"));
        rankedMatches_.push_back(challengeOnMap("Trio on A", 3, "A"));
    }

    std::string name() const override { return name_; }

    std::unique_ptr<IRunningGame> createRunningGame(const GameStartInfo& start) override
    {
        return std::make_unique<FakeRunningGame>(shared_from_this(), start, startMap(start));
    }

    std::string scoreText(const std::vector<int64_t>& teamScore, bool, bool) const override
    {
        // Shows only the first team's score; an empty score list gives empty text.
        return teamScore.empty() ? "" : std::to_string(teamScore.front());
    }

    // Builds the map setting for any other listing flag of MapInfo.
    SettingDescriptor mapChoices(bool MapInfo::*listingFlag) const { return mapDescriptor(listingFlag); }

private:
    static MapInfo makeMap(const std::string& name, uint16_t players, std::vector<int32_t> teams, bool listed)
    {
        MapInfo map;
        map.name = name;
        map.imageFile = name + ".png";
        map.maxPlayers = players;
        map.slotTeams = std::move(teams);
        map.listedOther = listed;
        return map;
    }

    std::string name_;
};
