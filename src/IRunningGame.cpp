/*
 * Holds the frame bookkeeping shared by every running game. The constructor validates the start
 * record, update feeds SDL's keyboard and ticks to updateWith, and the end-frame helpers derive
 * finish state and remaining time from frame_, endFrame_ and delayFrames_.
 */
#include "IRunningGame.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_timer.h>

#include "GameStartInfo.h"

namespace {

constexpr uint64_t microsPerSecond = 1000000;

// The start record is built from lobby data or a recording file, so its player index,
// lists, delay and frame period are refused here before any game indexes or divides with them.
const GameStartInfo& checkedStartInfo(const GameStartInfo& info)
{
    if (info.playerNames.size() != info.playerSlots.size())
        throw std::runtime_error("A game's player names and slots differ in number");
    if (info.localPlayer < 0 || static_cast<std::size_t>(info.localPlayer) >= info.playerSlots.size())
        throw std::runtime_error("Local player index " + std::to_string(info.localPlayer) + " is out of range");
    if (info.delayFrames < 1)
        throw std::runtime_error("A game needs at least one delay frame");
    if (info.framePeriodMicros == 0)
        throw std::runtime_error("A game needs a frame period");
    return info;
}

}  // namespace

// checkedStartInfo wraps the first initializer, app_, which is declared first, so validation runs
// before any member is set.
IRunningGame::IRunningGame(const GameStartInfo& info)
    : app_(checkedStartInfo(info).app), fonts_(info.fonts), localPlayer_(info.localPlayer),
      framePeriodMicros_(info.framePeriodMicros), delayFrames_(info.delayFrames), playerSlots_(info.playerSlots),
      playerNames_(info.playerNames)
{
}

void IRunningGame::update()
{
    updateWith(SDL_GetKeyboardState(nullptr), SDL_GetTicks());
}

bool IRunningGame::isFinished()
{
    return frame_ >= endFrame_;
}

bool IRunningGame::isFinishedAfterDelay()
{
    return frame_ >= static_cast<uint32_t>(endFrame_ + delayFrames_);
}

void IRunningGame::endNow()
{
    endFrame_ = std::min(endFrame_, frame_);
}

uint32_t IRunningGame::currentFrame()
{
    return frame_;
}

uint64_t IRunningGame::remainingMicros() const
{
    // The sum is taken in signed 64 bits so a frame past the end clamps to 0. For example, with
    // end 100, delay 3 and frame 101, this gives 2 frames times the period.
    const int64_t frames = std::max<int64_t>(0, int64_t{endFrame_} + delayFrames_ - int64_t{frame_});
    return static_cast<uint64_t>(frames) * framePeriodMicros_;
}

float IRunningGame::secondsSinceLastUpdate(uint64_t nowMillis)
{
    // Ticks are kept modulo 2^32, so unsigned subtraction still spans a wrap. For example, a last
    // tick of 1000 and a current tick of 1250 give 0.25 seconds.
    const auto now = static_cast<uint32_t>(nowMillis);
    const float seconds = lastUpdateTicks_ ? static_cast<float>(now - *lastUpdateTicks_) / 1000.0f : 0.0f;
    lastUpdateTicks_ = now;
    return seconds;
}

uint32_t IRunningGame::framesIn(int32_t seconds, uint64_t framePeriodMicros)
{
    // The division truncates. For example, 60 seconds at 16667 microseconds per frame gives
    // 60000000 / 16667, which is 3599 frames.
    return static_cast<uint32_t>(static_cast<uint64_t>(seconds) * microsPerSecond / framePeriodMicros);
}
