#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EmptyBerthImage.h"
#include "IGame.h"

// Skyvanes: a missile dog-fight in which every player flies one ship.
class SkyvanesGame : public IGame {
public:
    // The names of the settings and of the map, as rooms and start records carry them.
    static constexpr const char* durationSetting = "Duration";
    static constexpr const char* missileSpeedSetting = "Missile speed";
    static constexpr const char* emptyBerth = "The Empty Berth";

    // dataFolder is where running games read the map images ("data/" in the client).
    explicit SkyvanesGame(std::string dataFolder = "data/");

    std::string name() const override;
    // A missing "Map" setting or an unknown map throws std::out_of_range; throws
    // std::bad_weak_ptr when the definition is not owned by a shared pointer.
    std::unique_ptr<IRunningGame> createRunningGame(const GameStartInfo& start) override;
    // "{} health remaining" while the ship has health, else the survival time.
    std::string scoreText(const std::vector<int64_t>& teamScore, bool teamGame, bool brief) const override;

private:
    std::string dataFolder_;
};
