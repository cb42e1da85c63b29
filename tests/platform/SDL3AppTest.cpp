/*
 * Checks SDL3App's cursor image stacking, event handling, named cursors and mouse coordinates on a
 * headless app. The stacking test builds surfaces with known colours and reads pixels back to find
 * where the icon landed and whether it was mirrored. The event fixture drains the start-up events
 * once, then pushes events into SDL's queue and records which ones processEvents hands to its
 * callback.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "AppFixture.h"

namespace {

uint32_t pixelAt(SDL_Surface* surface, int x, int y)
{
    Uint8 r, g, b, a;
    SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
    // Packs a pixel as RGBA with red in the top byte, so the colour 10, 20, 30, 255 reads as
    // 0x0A141EFF.
    return static_cast<uint32_t>(r) << 24 | g << 16 | b << 8 | a;
}

TEST(SDL3App, StackedCursorImageHasTheIconUnderTheBaseAtTheRightEdge)
{
    for (bool flip : {false, true}) {
        SDL_Surface* base = SDL_CreateSurface(32, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillSurfaceRect(base, nullptr, SDL_MapSurfaceRGBA(base, 10, 20, 30, 255));
        SDL_Surface* icon = SDL_CreateSurface(16, 16, SDL_PIXELFORMAT_RGBA32);
        SDL_FillSurfaceRect(icon, nullptr, SDL_MapSurfaceRGBA(icon, 200, 0, 0, 128));
        // A marker in the icon's left column shows whether it was mirrored.
        SDL_Rect column{0, 0, 1, 16};
        SDL_FillSurfaceRect(icon, &column, SDL_MapSurfaceRGBA(icon, 0, 200, 0, 255));

        SDL_Surface* stacked = SDL3App::stackImages(base, icon, flip);
        ASSERT_NE(stacked, nullptr);
        EXPECT_EQ(stacked->w, 32);
        // The 16-row icon goes under the 32-row base, giving 48 rows, with the icon in columns 16
        // to 31 of rows 32 to 47.
        EXPECT_EQ(stacked->h, 48);
        EXPECT_EQ(pixelAt(stacked, 0, 0), 0x0A141EFFu);
        EXPECT_EQ(pixelAt(stacked, 15, 40), 0u) << "left of the icon stays transparent";
        // Copied, not blended: a half-transparent icon keeps its own colour and alpha.
        EXPECT_EQ(pixelAt(stacked, 24, 40), 0xC8000080u);
        // Unflipped, the green marker column lands at x 16; flipped, it moves to x 31.
        EXPECT_EQ(pixelAt(stacked, flip ? 31 : 16, 40), 0x00C800FFu);
        EXPECT_EQ(pixelAt(stacked, flip ? 16 : 31, 40), 0xC8000080u);
        SDL_DestroySurface(stacked);
        SDL_DestroySurface(icon);
        SDL_DestroySurface(base);
    }
}

class SDL3AppEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = makeHeadlessApp(data);
        bool quit = false;
        // Drained here so that each test sees only the events it pushes.
        app->processEvents([](const SDL_Event&) {}, quit);  // start-up events
    }
    std::vector<SDL_Event> pump(std::vector<SDL_Event> events, bool& quit)
    {
        for (SDL_Event& e : events)
            SDL_PushEvent(&e);
        std::vector<SDL_Event> seen;
        app->processEvents([&](const SDL_Event& e) { seen.push_back(e); }, quit);
        return seen;
    }
    static SDL_Event key(SDL_Keycode keycode)
    {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.key = keycode;
        return e;
    }

    TestDataFolder data;
    std::shared_ptr<SDL3App> app;
};

TEST_F(SDL3AppEvents, QuitSetsTheFlagAndStillReachesTheCallback)
{
    SDL_Event e{};
    e.type = SDL_EVENT_QUIT;
    bool quit = false;
    std::vector<SDL_Event> seen = pump({e}, quit);
    EXPECT_TRUE(quit);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, SDL_EVENT_QUIT);
}

TEST_F(SDL3AppEvents, F11TogglesFullScreenAndEscapeOnlyLeavesIt)
{
    bool quit = false;
    // Escape in windowed mode is still passed on but changes nothing.
    EXPECT_EQ(pump({key(SDLK_ESCAPE)}, quit).size(), 1u);
    EXPECT_FALSE(app->isFullscreen());
    EXPECT_EQ(pump({key(SDLK_F11)}, quit).size(), 1u);
    EXPECT_TRUE(app->isFullscreen());
    pump({key(SDLK_F11)}, quit);
    EXPECT_FALSE(app->isFullscreen());
    // With F11 and Escape in one batch the window ends windowed, since Escape leaves full screen.
    pump({key(SDLK_F11), key(SDLK_ESCAPE)}, quit);
    EXPECT_FALSE(app->isFullscreen());
}

TEST_F(SDL3AppEvents, CursorsAreStackedUnderTheirNamesAndChosenOnce)
{
    app->addCursor("cursor.png", {0, 0}, "");
    app->addStackedCursor("cursor.png", "blocked_icon.png", {0, 0}, "blocked", false);
    EXPECT_NE(app->cursor(""), nullptr);
    EXPECT_NE(app->cursor("blocked"), nullptr);
    // No cursor has been chosen yet, so there is no name.
    EXPECT_FALSE(app->cursorName());
    app->setCursor("blocked");
    EXPECT_EQ(app->cursorName(), "blocked");
    EXPECT_THROW(app->addCursor("missing.png", {0, 0}, "x"), std::runtime_error);
}

TEST_F(SDL3AppEvents, MousePositionCountsUpwardFromTheBottomRow)
{
    SDL_WarpMouseInWindow(app->window(), 10, 479);
    bool quit = false;
    pump({}, quit);
    float x, y;
    bool inside;
    app->getMousePosition(x, y, inside);
    EXPECT_EQ(x, 10);
    // Row 479 is reported as y 0, the bottom row.
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(inside);
}

}  // namespace
