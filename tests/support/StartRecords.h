#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameStartInfo.h"

// The frame period the main loop gives every game: 60 frames a second.
inline constexpr uint64_t framePeriodMicros = 16666;

// A start record for players named "player0", "player1", ... in the given slots, at the
// main loop's frame period.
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
