#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameStartInfo.h"
#include "MapLookup.h"
#include "skyvanes/RunningSkyvanes.h"
#include "skyvanes/SkyvanesGame.h"

namespace skyvanes_test {

constexpr uint64_t framePeriodMicros = 16666;

inline GameStartInfo makeStart(const GameSettings& settings, int localPlayer, std::vector<uint16_t> slots,
                               uint8_t delayFrames, std::shared_ptr<SDL3App> app = nullptr,
                               std::shared_ptr<Fonts> fonts = nullptr)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < slots.size(); ++i)
        names.push_back("player" + std::to_string(i));
    return GameStartInfo(std::move(app), std::move(fonts), localPlayer, framePeriodMicros, delayFrames, settings,
                         std::move(slots), std::move(names), false);
}

// Players 0 to n - 1 in slots 0 to n - 1.
inline std::vector<uint16_t> firstSlots(size_t n)
{
    std::vector<uint16_t> slots;
    for (size_t i = 0; i < n; ++i)
        slots.push_back(static_cast<uint16_t>(i));
    return slots;
}

// A running game of the shipped map, read from the data folder of the source tree.
inline std::unique_ptr<RunningSkyvanes> makeRunning(const std::shared_ptr<SkyvanesGame>& game,
                                                    const GameStartInfo& start)
{
    return std::make_unique<RunningSkyvanes>(game, start, lookup(game->maps(), SkyvanesGame::emptyBerth));
}

inline GameSettings settingsWith(const SkyvanesGame& game, int duration, int missileSpeed = 55)
{
    GameSettings settings = game.makeDefaultSettings();
    settings.ints[SkyvanesGame::durationSetting] = duration;
    settings.ints[SkyvanesGame::missileSpeedSetting] = missileSpeed;
    return settings;
}

}  // namespace skyvanes_test
