#pragma once

#include <cstdint>

#include <imgui.h>

class GameRegistry;
class IGame;
struct GameConfig;

// The counts from first to last on the current line, in the colour (the text colour
// when null); counts past the window's right edge are not drawn.
void drawPlayerCounts(uint16_t first, uint16_t last, const ImVec4* colour);

// The read-only summary of a room's game configuration: type, player counts, delay,
// guest access, every setting's value and the teams of the chosen map.
void drawGameSettingsPanel(const IGame& game, const GameConfig& config);

// The game that plays the configuration, or null when this client lacks the game or its
// challenge or ranked match: configurations come from other clients through the server.
const IGame* playableGame(const GameRegistry& games, const GameConfig& config);
