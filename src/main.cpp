#include <exception>
#include <iostream>
#include <memory>

#include <imgui.h>

#include "Clock.h"
#include "CommandLine.h"
#include "FatalErrorScreen.h"
#include "Fonts.h"
#include "MainLoopContext.h"
#include "MobileUI.h"
#include "NativeTransportLayer.h"
#include "SDL3App.h"
#include "UI.h"

namespace {

void applyStyle()
{
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(15, 15);
    style.WindowRounding = 8;
    style.WindowBorderSize = 1;
    style.ChildRounding = 6;
    style.ChildBorderSize = 1;
    style.FramePadding = ImVec2(8, 4);
    style.FrameRounding = 4;
    style.FrameBorderSize = 0;
    style.ItemSpacing = ImVec2(10, 8);
    style.GrabRounding = 4;
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.10f, 0.10f, 0.15f, 0.95f);
    style.Colors[ImGuiCol_ChildBg] = ImVec4(0.08f, 0.08f, 0.12f, 1.00f);
    style.Colors[ImGuiCol_Border] = ImVec4(0.20f, 0.25f, 0.30f, 0.50f);
    style.Colors[ImGuiCol_FrameBg] = ImVec4(0.15f, 0.15f, 0.20f, 1.00f);
    style.Colors[ImGuiCol_FrameBgHovered] = ImVec4(0.25f, 0.25f, 0.35f, 1.00f);
    style.Colors[ImGuiCol_Header] = ImVec4(0.20f, 0.25f, 0.35f, 1.00f);
    style.Colors[ImGuiCol_HeaderHovered] = ImVec4(0.30f, 0.35f, 0.50f, 1.00f);
}

}  // namespace

int main(int argc, char** argv)
{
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
        std::cerr << e.what() << std::endl;
        return 1;
    }

    IClock& clock = SteadyClock::instance();
    int exitCode = 0;
    try {
        applyStyle();
        if (!options.startWindowed && !options.useMobileUI)
            app->toggleFullscreen();
        std::unique_ptr<IUI> ui;
        if (options.useMobileUI)
            ui = std::make_unique<MobileUI>(fonts);
        else
            ui = std::make_unique<UI>(fonts, clock);
        runMainLoop(app, fonts, std::move(ui), options.lobbyHost, options.basePort, transport.get(), ".",
                    options.randomCredentialsDirectory, nullptr, false);
    } catch (const std::exception& e) {
        exitCode = 1;
        try {
            runFatalErrorScreen(*app, *fonts, clock, e.what());
        } catch (const std::exception& second) {
            std::cerr << second.what() << std::endl;
        }
    }
    transport.reset();
    fonts.reset();
    app.reset();
    return exitCode;
}
