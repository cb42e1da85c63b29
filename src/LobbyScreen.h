#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "LobbyViewState.h"
#include "UIAction.h"

class Fonts;
class IAppState;
struct ServerErrorEntry;

// One frame of the lobby screen (modes 1 and 2).
void drawLobby(const Fonts& fonts, LobbyViewState& view, IAppState& app, std::vector<UIAction>& actions);
// The newest server error for up to 10 seconds after it arrived, unless already shown.
void drawErrorToast(const std::deque<ServerErrorEntry>& serverLog);
// The same at a given time, in 100-nanosecond ticks of the system clock since 1970.
void drawErrorToast(const std::deque<ServerErrorEntry>& serverLog, int64_t now);
// The "Name change" tab.
void drawNameChange(IAppState& app, LobbyViewState& view, std::vector<UIAction>& actions);
