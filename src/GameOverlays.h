#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <imgui.h>

#include "GameResult.h"
#include "UIAction.h"

class Fonts;
class IRunningGame;

// The connection status turns dark red while anybody is disconnected.
inline constexpr ImVec4 disconnectedBackground(0.3f, 0.0f, 0.0f, 0.7f);

// The small windows over a running game: the connection status in a bottom corner, the
// results once the game is over and a notice while the simulation waits for orders.
// slots holds each player's map slot, so its length is the player count.

// A game for which the server reports a running-game state.
void drawGameOverlays(const Fonts& fonts, IRunningGame* game, const std::vector<uint16_t>& slots, uint16_t localPlayer,
                      const std::vector<bool>& disconnected, int stalledFrames, std::vector<UIAction>& actions,
                      bool mobile);
// Offline runs, and games the server reports nothing about: nobody is disconnected and
// nothing stalls.
void drawLocalGameOverlays(const Fonts& fonts, IRunningGame* game, const std::vector<uint16_t>& slots,
                           uint16_t localPlayer, std::vector<UIAction>& actions, bool mobile);

void drawConnectionStatus(const Fonts& fonts, const std::array<bool, 4>& slotDisconnected, int playerCount,
                          bool finishedAfterDelay, bool finished, bool allOthersDisconnected,
                          std::vector<UIAction>& actions, bool mobile);
// Only the length of slots, the player count, is used.
void drawWinnerOverlay(const Fonts& fonts, IRunningGame* game, std::vector<uint16_t> slots, const GameResult& result,
                       bool brief, std::vector<UIAction>& actions);
void drawWaitingOverlay(const Fonts& fonts, bool multiplayer);

// True when team a is listed before team b: b's score vector is the lesser, compared
// element by element with a prefix counting as less.
bool orderTeamsForWinnerOverlay(const std::vector<std::vector<int64_t>>& teamScores, std::size_t a, std::size_t b);
// The team indices in listing order; equal score vectors keep ascending order.
std::vector<std::size_t> teamsInWinnerOrder(const std::vector<std::vector<int64_t>>& teamScores);
