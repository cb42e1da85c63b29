#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL3/SDL_events.h>

#include "GameResult.h"
#include "PlayerOrders.h"

class IGame;
class SDL3App;
class Fonts;
struct GameStartInfo;

// One game in progress: the deterministic simulation fed frame by frame with every
// player's orders, plus its local input, camera and drawing.
class IRunningGame {
public:
    explicit IRunningGame(const GameStartInfo& info);
    virtual ~IRunningGame() = default;

    virtual IGame* game() = 0;
    virtual void handleEvent(const SDL_Event& event) = 0;
    virtual void update() = 0;
    virtual void render() = 0;
    // The shared frame bookkeeping of the games: finished at the end frame, finished after
    // the delay delayFrames frames later.
    virtual bool isFinished();
    virtual bool isFinishedAfterDelay();
    virtual void result(GameResult& out) = 0;
    virtual PlayerOrders takeLocalOrders() = 0;
    virtual void frameAdvance(const FrameOrders& ordersPerPlayer, PlayerOrders localOrderEcho) = 0;
    // Moves the end frame to the current frame unless it is already earlier.
    virtual void endNow();
    virtual uint32_t currentFrame();
    virtual bool evaluateCondition(const std::string& condition) const = 0;
    virtual void injectOrder(const std::string& order) = 0;

    // Frames between giving an order and its effect.
    uint8_t delayFrames() const { return delayFrames_; }
    uint32_t endFrame() const { return endFrame_; }

protected:
    std::shared_ptr<SDL3App> app_;
    std::shared_ptr<Fonts> fonts_;
    int localPlayer_;
    uint64_t framePeriodMicros_;
    uint8_t delayFrames_;
    std::vector<uint16_t> playerSlots_;
    std::vector<std::string> playerNames_;
    // Seconds since the previous display update, from the tick count (milliseconds) given
    // to this one; 0 at the first update, which only notes the time.
    float secondsSinceLastUpdate(uint64_t nowMillis);

    // The shared state's frame, and the frame at which the game ends.
    uint32_t frame_ = 0;
    uint32_t endFrame_ = 0;

private:
    std::optional<uint32_t> lastUpdateTicks_;
};
