#pragma once

#include "GameRegistry.h"

class SDL3App;

// The registry with every game this client has, in the order the user interface lists them.
GameRegistry makeGameRegistry();

// What the games need from the application object before any of them runs (the colour
// cursors). Called once, before the registry is built.
void prepareGames(SDL3App& app);
