#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IGame.h"

class SDL3App;

// Glintmarch: a crowd of marchlings directed across destructible terrain to their exit.
class GlintmarchGame : public IGame {
public:
    // dataFolder is where running games read the map images ("data/" in the client).
    explicit GlintmarchGame(std::string dataFolder = "data/");

    std::string name() const override;
    // A missing "Map" setting or an unknown map throws std::out_of_range; throws
    // std::bad_weak_ptr when the definition is not owned by a shared pointer.
    std::unique_ptr<IRunningGame> createRunningGame(const GameStartInfo& start) override;
    std::string scoreText(const std::vector<int64_t>& teamScore, bool teamGame, bool brief) const override;
    uint16_t tutorialCount() const override;
    // An index other than 1, 2 or 3 gives the first tutorial.
    TutorialInfo tutorialInfo(uint16_t index) const override;
    // An index other than 0 to 3 gives the common tutorial base with the default map.
    GameSettings tutorialSettings(uint16_t index) const override;

    // The plain and direction cursors, each also stacked over the three trigger icons.
    static void createCursors(SDL3App& app);

private:
    GameSettings tutorialBase() const;

    std::string dataFolder_;
};
