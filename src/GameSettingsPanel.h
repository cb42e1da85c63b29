#pragma once

class GameRegistry;
class IGame;
struct GameConfig;

// The read-only summary of a room's game configuration: type, player counts, delay,
// guest access, every setting's value and the teams of the chosen map.
void drawGameSettingsPanel(const IGame& game, const GameConfig& config);

// The game that plays the configuration, or null when this client lacks the game or its
// challenge or ranked match: configurations come from other clients through the server.
const IGame* playableGame(const GameRegistry& games, const GameConfig& config);
