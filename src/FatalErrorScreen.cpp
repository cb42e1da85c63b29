/*
 * Shows a fatal message in its own frame loop until the player presses Exit or closes the window;
 * when a quit was already requested, the message is written to the error stream instead.
 * drawFatalError draws one frame and adds a web link for two exact messages.
 */
#include "FatalErrorScreen.h"

#include <ostream>

#include <imgui.h>

#include "Clock.h"
#include "Fonts.h"
#include "ImGuiHelpers.h"
#include "LobbyMessages.h"
#include "Palette.h"
#include "SDL3App.h"

void runFatalErrorScreen(SDL3App& app, const Fonts& fonts, IClock& clock, const std::string& message)
{
    bool done = false;
    while (!done) {
        bool quit = false;
        // Events are drained only for the quit flag.
        app.processEvents([](const SDL_Event&) {}, quit);
        if (quit)
            done = true;
        app.beginFrame({0.0f, 0.0f, 0.0f});
        {
            // The guard ends the frame even when drawing returns early.
            EndFrameGuard endFrame(&app);
            if (drawFatalError(fonts, message))
                done = true;
        }
        clock.sleepMilliseconds(1);
    }
}

void reportFatalError(SDL3App& app, const Fonts& fonts, IClock& clock, const std::string& message, std::ostream& errors)
{
    if (app.quitRequested()) {
        errors << message << std::endl;
        return;
    }
    runFatalErrorScreen(app, fonts, clock, message);
}

bool drawFatalError(const Fonts& fonts, const std::string& message)
{
    pushFont(fonts, titleFontEntry);
    FontGuard popTitle;

    placePageWindow();
    bool open = ImGui::Begin("FatalError", nullptr, pageWindowFlags);
    WindowEndGuard endWindow(true, true);
    if (!open)
        return false;

    centredTextColored("Fatal Error", palette::white);
    ImGui::Spacing();

    ImGui::BeginChild("ErrorScroll", autoSize, ImGuiChildFlags_None, ImGuiWindowFlags_AlwaysVerticalScrollbar);
    {
        pushFont(fonts, smallFontEntry);
        FontGuard small;
        centredWrappedText(message.c_str());
    }

    // Matched by exact text, so a reworded message loses its link.
    if (message == "Client version not accepted by server, please update your client")
        drawWebLink(WebLink::Download, lobbyClientVersion);
    if (message == "Failed to open file: credentials.bin")
        drawWebLink(WebLink::Signup, lobbyClientVersion);

    ImGui::Spacing();
    bool exitClicked = centredButton("Exit", autoSize);
    // Ending the child here keeps the Exit button inside the scrolling area.
    ImGui::EndChild();
    return exitClicked;
}
