#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameSettings.h"

class SDL3App;
class Fonts;

// What a running game is built from.
struct GameStartInfo {
    GameStartInfo(std::shared_ptr<SDL3App> app, std::shared_ptr<Fonts> fonts, int localPlayer,
                  uint64_t framePeriodMicros, uint8_t delayFrames, const GameSettings& settings,
                  std::vector<uint16_t> playerSlots, std::vector<std::string> playerNames, bool showDebugWindow)
        : app(std::move(app)), fonts(std::move(fonts)), localPlayer(localPlayer), framePeriodMicros(framePeriodMicros),
          delayFrames(delayFrames), settings(settings), playerSlots(std::move(playerSlots)),
          playerNames(std::move(playerNames)), showDebugWindow(showDebugWindow)
    {
    }

    std::shared_ptr<SDL3App> app;
    std::shared_ptr<Fonts> fonts;
    // Index of the local player among the game's players.
    int localPlayer;
    uint64_t framePeriodMicros;
    // Frames between giving an order and its effect; at least 1.
    uint8_t delayFrames;
    GameSettings settings;
    // Per player, in player order, the map slot the player occupies.
    std::vector<uint16_t> playerSlots;
    std::vector<std::string> playerNames;
    bool showDebugWindow;
};
