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
    // Throws std::runtime_error for a start record that no game can index or time safely:
    // names and slots that differ in number, a local player outside them, no delay frame or
    // a frame period of 0.
    explicit IRunningGame(const GameStartInfo& info);
    virtual ~IRunningGame() = default;

    virtual IGame* game() = 0;
    virtual void handleEvent(const SDL_Event& event) = 0;
    // Once per display frame before drawing: updateWith the keyboard state and the tick
    // count that SDL reports.
    virtual void update();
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
    // update() with the held keys (indexed by SDL scancode) and the tick count in
    // milliseconds given rather than read from SDL: camera, cursor and polled keys, never
    // the simulation.
    virtual void updateWith(const bool* keys, uint64_t nowMillis) = 0;

    // The frames of a game that lasts this many seconds: seconds * 1000000 /
    // framePeriodMicros in unsigned 64 bits, kept in 32 bits. framePeriodMicros must not be 0.
    static uint32_t framesIn(int32_t seconds, uint64_t framePeriodMicros);

    // Frames between giving an order and its effect.
    uint8_t delayFrames() const { return delayFrames_; }
    uint32_t endFrame() const { return endFrame_; }
    // The time shown as remaining: the frames until the game is finished after its delay
    // (none once it is) times framePeriodMicros, in unsigned 64 bits.
    uint64_t remainingMicros() const;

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
