#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "OfflinePage.h"
#include "UIAction.h"

class Fonts;
class IAppState;
struct SDL_Texture;
struct TutorialProgress;

// The pages shown while the client has neither a lobby session nor an offline run.
// Moving between them is local; everything else is asked for with actions.
class OfflinePages {
public:
    // The credentials text being entered is kept.
    void resetToMainMenu() { page_ = MainMenuPage{}; }

    OfflinePage& page() { return page_; }
    std::array<char, 100>& credentialsText() { return credentialsText_; }

private:
    OfflinePage page_ = MainMenuPage{};
    std::array<char, 100> credentialsText_{};
};

// Draws the current page; a page that names another one shows it from the next frame on.
void drawOfflinePages(const Fonts& fonts, OfflinePages& pages, SDL_Texture* banner, IAppState& app,
                      std::vector<UIAction>& actions);

// How often the tutorial was started; 0 when the progress has no count for it.
int tutorialAttempts(const TutorialProgress& progress, uint16_t index);

// The banner's drawn size: as large as fits the viewport's width, 65 % of its height and the
// height the main menu leaves it (none when that is 0 or less).
ImVec2 bannerDrawSize(ImVec2 banner, ImVec2 viewport, float mostHeight);
