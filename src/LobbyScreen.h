#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "LobbyViewState.h"
#include "UIAction.h"

class Fonts;
class IAppState;
class IClock;
struct ServerErrorEntry;

// One frame of the lobby screen (modes 1 and 2); the clock's wall time ages the error toast.
void drawLobby(const Fonts& fonts, LobbyViewState& view, IAppState& app, IClock& clock, std::vector<UIAction>& actions);
// The newest server error for up to 10 seconds after it arrived, unless already shown; now
// is the wall clock in the entries' unit (100-nanosecond ticks since 1970).
void drawErrorToast(const std::deque<ServerErrorEntry>& serverLog, int64_t now);
// The "Name change" tab.
void drawNameChange(IAppState& app, LobbyViewState& view, std::vector<UIAction>& actions);
