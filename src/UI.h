#pragma once

#include <memory>

#include "IUI.h"

class Fonts;

// The desktop user interface.
class UI : public IUI {
public:
    explicit UI(std::shared_ptr<Fonts> fonts);
    ~UI() override;

    void draw(IAppState& app, SDL_Texture* banner, std::vector<UIAction>& actions) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
