/*
 * Test doubles for the UI, the app driver, the order source and the running game. Each logged call
 * appends a fixed string to one shared CallLog, so a test can compare the log with the expected
 * order of a frame's steps. All four keep a reference to the same log, which must outlive them.
 * Their public fields (onDraw, next, ready, score, checksum, endFrame_) let a test steer what the
 * calls produce.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "AppDriver.h"
#include "IAppState.h"
#include "IOrderSource.h"
#include "IRunningGame.h"
#include "IUI.h"

// Fakes that write every call into one shared log, so that tests can check the order of
// the steps of a frame.
using CallLog = std::vector<std::string>;

class LoggingUI : public IUI {
public:
    explicit LoggingUI(CallLog& log) : log_(log) {}
    void draw(IAppState&, SDL_Texture*, std::vector<UIAction>& actions) override
    {
        log_.push_back("ui.draw");
        // The hook runs after the log entry and can add actions during the draw.
        if (onDraw)
            onDraw(actions);
    }
    std::function<void(std::vector<UIAction>&)> onDraw;

private:
    CallLog& log_;
};

class LoggingDriver : public AppDriver {
public:
    explicit LoggingDriver(CallLog& log) : log_(log) {}
    void chooseActions(IAppState&, std::vector<UIAction>& actions) override
    {
        log_.push_back("driver.chooseActions");
        // The queued actions are handed out once and then cleared, so later frames get none unless
        // the test refills next.
        actions = next;
        next.clear();
    }
    void observe(IAppState&) override { log_.push_back("driver.observe"); }
    std::vector<UIAction> next;

private:
    CallLog& log_;
};

class LoggingOrderSource : public IOrderSource {
public:
    explicit LoggingOrderSource(CallLog& log) : log_(log) {}
    bool exchange(bool gameFinished, PlayerOrders localOrders, FrameOrders& ordersPerPlayer,
                  PlayerOrders& echo) override
    {
        log_.push_back(gameFinished ? "source.exchange(finished)" : "source.exchange");
        // When not ready, the call is logged but the outputs are left untouched.
        if (!ready)
            return false;
        // On success the per-player orders become FrameOrders(1) and the local orders are echoed
        // back unchanged.
        ordersPerPlayer = FrameOrders(1);
        echo = std::move(localOrders);
        return true;
    }
    bool ready = true;

private:
    CallLog& log_;
};

// A running game whose frame counter and end frame behave like a real game's.
class LoggingRunningGame : public IRunningGame {
public:
    LoggingRunningGame(const GameStartInfo& start, CallLog& log) : IRunningGame(start), log_(log) {}
    IGame* game() override { return nullptr; }
    void handleEvent(const SDL_Event&) override { log_.push_back("game.handleEvent"); }
    void updateWith(const bool*, uint64_t) override { log_.push_back("game.update"); }
    void render() override { log_.push_back("game.render"); }
    bool isFinished() override { return frame_ >= endFrame_; }
    // delayFrames_ comes from IRunningGame. With endFrame_ 1000 and delayFrames_ 60, isFinished
    // turns true at frame 1000 and this at frame 1060.
    bool isFinishedAfterDelay() override { return frame_ >= endFrame_ + delayFrames_; }
    // The result carries the frame count, one score taken from score, and checksum.
    void result(GameResult& out) override { out = GameResult{frame_, {{score}}, checksum}; }
    PlayerOrders takeLocalOrders() override
    {
        log_.push_back("game.takeLocalOrders");
        return {};
    }
    void frameAdvance(const FrameOrders&, PlayerOrders) override
    {
        log_.push_back("game.frameAdvance");
        // Only frameAdvance moves the frame counter; updateWith and render do not.
        ++frame_;
    }
    void endNow() override
    {
        log_.push_back("game.endNow");
        // Lowers the end to the current frame and never raises it. At frame 10 with endFrame_
        // 1000, endFrame_ becomes 10 and isFinished turns true at once.
        endFrame_ = std::min(endFrame_, frame_);
    }
    uint32_t currentFrame() override { return frame_; }
    bool evaluateCondition(const std::string&) const override { return false; }
    void injectOrder(const std::string& order) override { log_.push_back("game.injectOrder " + order); }

    int64_t score = 0;
    uint64_t checksum = 0;
    // Public, so a test can choose the frame at which the game ends.
    uint32_t endFrame_ = 1000;

private:
    CallLog& log_;
    uint32_t frame_ = 0;
};
