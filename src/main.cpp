/*
 * Starts the client: reads the command line, creates the window, fonts and network transport, and
 * hands them with the chosen interface to the main loop until it returns. Errors before the loop
 * go to standard error, and errors inside it go to an on-screen report, both ending with exit code
 * 1.
 */
#include <exception>
#include <iostream>
#include <memory>

#include "Clock.h"
#include "CommandLine.h"
#include "FatalErrorScreen.h"
#include "Fonts.h"
#include "ImGuiHelpers.h"
#include "MainLoopContext.h"
#include "MobileUI.h"
#include "NativeTransportLayer.h"
#include "SDL3App.h"
#include "UI.h"

int main(int argc, char** argv)
{
    // Help output or invalid options end here, with the exit code the parser chose, before any
    // window opens.
    CommandLineResult parsed = parseCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.options)
        return parsed.exitCode;
    const CommandLine& options = *parsed.options;

    std::shared_ptr<SDL3App> app;
    std::shared_ptr<Fonts> fonts;
    std::unique_ptr<NativeTransportLayer> transport;
    try {
        app = std::make_shared<SDL3App>("Brassvale", options.windowWidth, options.windowHeight, false, false);
        fonts = std::make_shared<Fonts>(options.useMobileUI, app->displayScale());
        transport = std::make_unique<NativeTransportLayer>(options.lobbyHost, options.basePort);
    } catch (const std::exception& e) {
        // A failure while creating these has no window or fonts to show it on, so it is printed
        // and the program exits with 1.
        std::cerr << e.what() << std::endl;
        return 1;
    }

    IClock& clock = SteadyClock::instance();
    int exitCode = 0;
    try {
        applyInterfaceStyle();
        // The mobile interface keeps the window as created; the desktop one starts full screen
        // unless a window was asked for.
        if (!options.startWindowed && !options.useMobileUI)
            app->toggleFullscreen();
        std::unique_ptr<IUI> ui;
        if (options.useMobileUI)
            ui = std::make_unique<MobileUI>(fonts);
        else
            ui = std::make_unique<UI>(fonts, clock);
        // The loop only borrows the transport; it stays owned here and is released after the loop
        // returns.
        runMainLoop(app, fonts, std::move(ui), options.lobbyHost, options.basePort, transport.get(), ".",
                    options.randomCredentialsDirectory, nullptr, false);
    } catch (const std::exception& e) {
        // Errors from the loop are reported on screen; if that report throws as well, its message
        // is printed instead.
        exitCode = 1;
        try {
            reportFatalError(*app, *fonts, clock, e.what(), std::cerr);
        } catch (const std::exception& second) {
            std::cerr << second.what() << std::endl;
        }
    }
    // The same order automatic destruction would take, done before the exit code is returned.
    transport.reset();
    fonts.reset();
    app.reset();
    return exitCode;
}
