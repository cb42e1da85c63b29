/*
 * Renders the winner overlay of a finished game in a headless app and checks the colour of one
 * pixel on its top border for three score outcomes. `winnerBorder` builds the app, the fonts and a
 * scripted game that is already marked finished with the given team scores. It draws three frames
 * and remembers the overlay window's position and size from the last one. It then reads back a
 * single pixel from the renderer before presenting that frame. The test compares each colour
 * channel of that pixel with the expected colour, allowing a tolerance of 3.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer3.h>
#include <imgui_internal.h>

#include "AppFixture.h"
#include "Fonts.h"
#include "GameOverlays.h"
#include "ScriptedRunningGame.h"

namespace {

struct Rgb {
    int r, g, b;
};

// Draws the winner overlay of a finished game and reads the middle of its top border.
Rgb winnerBorder(std::vector<std::vector<int64_t>> scores)
{
    TestDataFolder data;
    auto app = makeHeadlessApp(data);
    Fonts fonts(false, 1.0f, data.folder().c_str());
    std::shared_ptr<IGame> definition = std::make_shared<ScoreTextGame>();
    ScriptedRunningGame game(definition, {0, 1}, 15);
    game.finished = game.finishedAfterDelay = true;
    game.gameResult.teamScores = std::move(scores);
    std::vector<UIAction> actions;
    ImVec2 pos, size;
    for (int frame = 0; frame < 3; ++frame) {
        app->beginFrame({0, 0, 0});
        drawGameOverlays(fonts, &game, {0, 1}, 0, {false, false}, 0, actions, false);
        ImGuiWindow* window = ImGui::FindWindowByName("WinnerOverlay");
        pos = window->Pos;
        size = window->Size;
        ImGui::Render();
        ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), app->renderer_);
        // Only the first two frames are presented, so the third frame's drawing is still in the
        // render target when `SDL_RenderReadPixels` reads it; the present at the end follows the
        // read.
        if (frame < 2)
            SDL_RenderPresent(app->renderer_);
    }
    // The probe is the horizontal centre of the window, one pixel below its top edge: for a window
    // at (100, 50) of size (400, 200) it reads pixel (300, 51).
    SDL_Rect probe{static_cast<int>(pos.x + size.x / 2), static_cast<int>(pos.y) + 1, 1, 1};
    SDL_Surface* pixels = SDL_RenderReadPixels(app->renderer_, &probe);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_ReadSurfacePixel(pixels, 0, 0, &r, &g, &b, &a);
    SDL_DestroySurface(pixels);
    SDL_RenderPresent(app->renderer_);
    return {r, g, b};
}

TEST(OverlayPixels, WinnerBorderTakesTheWinningTeamsColourOrGreyForATie)
{
    struct Case {
        std::vector<std::vector<int64_t>> scores;
        Rgb expected;
    };
    const Case cases[] = {
        {{{1}, {4}}, {0, 128, 255}},    // blue, team 1, wins
        {{{4}, {1}}, {0, 255, 128}},    // green, team 0, wins
        {{{5}, {5}}, {102, 102, 102}},  // a tie: grey
    };
    for (const Case& c : cases) {
        Rgb seen = winnerBorder(c.scores);
        // Each channel may differ from the expected value by up to 3, so 0 passes for any expected
        // value from 0 to 3.
        EXPECT_NEAR(seen.r, c.expected.r, 3);
        EXPECT_NEAR(seen.g, c.expected.g, 3);
        EXPECT_NEAR(seen.b, c.expected.b, 3);
    }
}

}  // namespace
