#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Challenge.h"
#include "GameSettings.h"
#include "SettingDescriptor.h"
#include "UIAction.h"

class IAppState;
struct LobbyViewState;

// The "Create Room" page: game, description, delay, guests and what the room plays.
void drawCreateRoom(LobbyViewState& view, IAppState& app, std::vector<UIAction>& actions);
// A combo box over strings; true when the selection changed.
bool stringChoiceCombo(const char* label, const std::vector<std::string>& choices, std::string& selected);
// A combo box over challenge names; true when the index changed.
bool challengeCombo(const char* label, const std::vector<Challenge>& challenges, uint32_t& index);
// One editor widget per setting, its description on hover.
void editGameSettings(const std::vector<SettingDescriptor>& descriptors, GameSettings& settings);
