#pragma once

#include "GameRegistry.h"

// The registry with every game this client has, in the order the user interface lists them.
GameRegistry makeGameRegistry();
