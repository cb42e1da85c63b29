#include "UI.h"

#include "Fonts.h"

struct UI::Impl {
    std::shared_ptr<Fonts> fonts;
};

UI::UI(std::shared_ptr<Fonts> fonts) : impl_(std::make_unique<Impl>(Impl{std::move(fonts)})) {}

UI::~UI() = default;

void UI::draw(IAppState&, SDL_Texture*, std::vector<UIAction>&) {}
