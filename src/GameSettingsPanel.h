#pragma once

class IGame;
struct GameConfig;

// The read-only summary of a room's game configuration: type, player counts, delay,
// guest access, every setting's value and the teams of the chosen map.
void drawGameSettingsPanel(const IGame& game, const GameConfig& config);
