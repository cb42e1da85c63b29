#pragma once

#include <string>

#include "Credentials.h"

class PlayerDirectory;

// Sets the tooltip to the id's first bytes, which tell players with the same name apart.
void idTooltip(const PlayerId& id);
// The tooltip of a player name: the id's first bytes, whether it is a guest, and its
// current name when that differs from the recorded one.
void playerTooltip(const std::string& recordedName, const PlayerDirectory* directory, const PlayerId& id);
