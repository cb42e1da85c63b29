#pragma once

#include <memory>

#include "Clock.h"
#include "IUI.h"

class Fonts;

// The desktop user interface. The clock dates what the screens show for a while (the
// server-error toast).
class UI : public IUI {
public:
    explicit UI(std::shared_ptr<Fonts> fonts, IClock& clock = SteadyClock::instance());
    ~UI() override;

    void draw(IAppState& app, SDL_Texture* banner, std::vector<UIAction>& actions) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
