/*
 * Provides two game test doubles. ScoreTextGame returns a score string that spells out its
 * arguments, so a caller's choice of scores, team flag and brief flag can be read back from the
 * text. ScriptedRunningGame is a running game whose finish flags, frame and result are public
 * fields set by the test. Its start record has no app or fonts, local player 0, a
 * 16666-microsecond frame period and the name "player" for every slot. Its input, render and order
 * methods do nothing.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FakeGame.h"
#include "GameStartInfo.h"
#include "IRunningGame.h"

// A definition whose score text shows every argument it was given.
class ScoreTextGame : public FakeGame {
public:
    explicit ScoreTextGame(std::string name = "Fake") : FakeGame(std::move(name)) {}

    std::string scoreText(const std::vector<int64_t>& teamScore, bool teamGame, bool brief) const override
    {
        std::string text = "score";
        for (int64_t value : teamScore)
            text += " " + std::to_string(value);
        // For scores {3, 5} with teamGame set and brief unset, the text is "score 3 5 team".
        return text + (teamGame ? " team" : "") + (brief ? " brief" : "");
    }
};

// A running game whose progress and result the test sets.
class ScriptedRunningGame : public IRunningGame {
public:
    ScriptedRunningGame(std::shared_ptr<IGame> game, std::vector<uint16_t> slots, uint8_t delayFrames)
        : IRunningGame(GameStartInfo(nullptr, nullptr, 0, 16666, delayFrames, GameSettings{}, slots,
                                     std::vector<std::string>(slots.size(), "player"), false)),
          game_(std::move(game))
    {
    }

    bool finished = false;
    bool finishedAfterDelay = false;
    // Starts at 100, and currentFrame returns it unchanged until the test assigns another value.
    uint32_t frame = 100;
    GameResult gameResult;

    IGame* game() override { return game_.get(); }
    void handleEvent(const SDL_Event&) override {}
    void updateWith(const bool*, uint64_t) override {}
    void render() override {}
    bool isFinished() override { return finished; }
    bool isFinishedAfterDelay() override { return finishedAfterDelay; }
    void result(GameResult& out) override { out = gameResult; }
    PlayerOrders takeLocalOrders() override { return {}; }
    void frameAdvance(const FrameOrders&, PlayerOrders) override {}
    void endNow() override {}
    uint32_t currentFrame() override { return frame; }
    bool evaluateCondition(const std::string&) const override { return false; }
    void injectOrder(const std::string&) override {}

private:
    std::shared_ptr<IGame> game_;
};
