#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EmptyBerthImage.h"
#include "IGame.h"

// Snarvels: every player steers a snarvel that grows by eating and scores by pouring its
// body into its exit.
class SnarvelsGame : public IGame {
public:
    // The names of the settings and of the map, as rooms and start records carry them.
    static constexpr const char* durationSetting = "Duration";
    static constexpr const char* startLengthSetting = "Start length";
    static constexpr const char* growBySetting = "Grow by";
    static constexpr const char* collisionPenaltySetting = "Collision penalty";
    static constexpr const char* emptyBerth = "The Empty Berth";

    // dataFolder is where running games read the map images ("data/" in the client).
    explicit SnarvelsGame(std::string dataFolder = "data/");

    std::string name() const override;
    // A missing "Map" setting or an unknown map throws std::out_of_range; a start record
    // the map cannot seat throws std::runtime_error; throws std::bad_weak_ptr when the
    // definition is not owned by a shared pointer.
    std::unique_ptr<IRunningGame> createRunningGame(const GameStartInfo& start) override;
    // [score, tail length]: "Score {}, tail length {}", or the score alone when brief.
    std::string scoreText(const std::vector<int64_t>& teamScore, bool teamGame, bool brief) const override;

private:
    std::string dataFolder_;
};
