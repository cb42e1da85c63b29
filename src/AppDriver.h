#pragma once

#include <vector>

#include "UIAction.h"

class IAppState;

// Lets something other than the player drive the client (tests, automation): it sees
// the state after the user interface has drawn and chooses the frame's actions.
class AppDriver {
public:
    virtual ~AppDriver() = default;
    virtual void chooseActions(IAppState& app, std::vector<UIAction>& actions) = 0;
    virtual void observe(IAppState& app) = 0;
};
