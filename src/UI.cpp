/*
 * Draws the desktop interface each frame: the timings corner first, then one screen picked by the
 * app's mode, then the server log while logged in, appending the user's requests to actions. Impl
 * keeps the state that must survive between frames, offline page navigation and lobby view state,
 * behind a pointer.
 */
#include "UI.h"

#include "Fonts.h"
#include "GameOverlays.h"
#include "IAppState.h"
#include "LobbyScreen.h"
#include "OfflinePages.h"
#include "ServerLogWindow.h"
#include "TimingsWindow.h"

struct UI::Impl {
    std::shared_ptr<Fonts> fonts;
    IClock& clock;
    OfflinePages offlinePages;
    LobbyViewState lobby;
};

UI::UI(std::shared_ptr<Fonts> fonts, IClock& clock)
    : impl_(std::make_unique<Impl>(Impl{std::move(fonts), clock, {}, {}}))
{
}

// Defaulted here, where Impl is complete, as destroying a unique_ptr<Impl> requires.
UI::~UI() = default;

void UI::draw(IAppState& app, SDL_Texture* banner, std::vector<UIAction>& actions)
{
    const Fonts& fonts = *impl_->fonts;
    drawTimings(fonts, app.timings());

    AppMode mode = app.mode();
    if (mode == Offline) {
        drawOfflinePages(fonts, impl_->offlinePages, banner, app, actions);
    } else if (mode == Lobby || mode == Room) {
        drawLobby(fonts, impl_->lobby, app, impl_->clock, actions);
    } else {
        // Every mode other than Offline, Lobby and Room draws the in-game overlays.
        if (app.isServerGameRunning())
            drawGameOverlays(fonts, app.runningGame(), app.gameTeams(), app.localPlayerIndex(),
                             app.disconnectedPlayers(), app.stalledFrames(), actions, false);
        else
            drawLocalGameOverlays(fonts, app.runningGame(), app.gameTeams(), app.localPlayerIndex(), actions, false);
    }

    // Leaving the lobby returns to the main menu, not to the page that was open before.
    if (app.isLoggedIn()) {
        impl_->offlinePages.resetToMainMenu();
        if (drawServerLog(fonts, app.serverLog()))
            actions.push_back(AcknowledgeServerLogAction{});
    }
}
