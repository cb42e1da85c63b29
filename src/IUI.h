#pragma once

#include <vector>

#include <SDL3/SDL_render.h>

#include "UIAction.h"

class IAppState;

// The user interface: draws one frame from the read-only state and asks for every
// change by appending actions.
class IUI {
public:
    virtual ~IUI() = default;
    virtual void draw(IAppState& app, SDL_Texture* banner, std::vector<UIAction>& actions) = 0;
};
