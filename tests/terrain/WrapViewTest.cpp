#include <cmath>
#include <memory>
#include <numbers>

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "SoftwareRenderer.h"
#include "WrapView.h"

namespace {

constexpr float pi = std::numbers::pi_v<float>;

TEST(WrapViewTest, CopyRangesCoverTheViewWithMargin)
{
    const WrapView plain(nullptr, nullptr, 1280, 720, 1024, 1024, false, false, Camera{1000.0f, 5000.0f, 1.0f});
    EXPECT_EQ(plain.firstCopyX(), 0);
    EXPECT_EQ(plain.lastCopyX(), 0);
    EXPECT_EQ(plain.firstCopyY(), 0);
    EXPECT_EQ(plain.lastCopyY(), 0);

    // floor(850 / 1024) = 0 and ceil(2430 / 1024) = 3; vertically floor(-160 / 512) = -1
    // and ceil((360 + 10 + 150) / 512) = 2.
    const WrapView wrapped(nullptr, nullptr, 1280, 720, 1024, 512, true, true, Camera{1000.0f, 10.0f, 2.0f});
    EXPECT_EQ(wrapped.firstCopyX(), 0);
    EXPECT_EQ(wrapped.lastCopyX(), 2);
    EXPECT_EQ(wrapped.firstCopyY(), -1);
    EXPECT_EQ(wrapped.lastCopyY(), 2);
    const WrapView zoom1(nullptr, nullptr, 1280, 720, 1024, 1024, true, false, Camera{1000.0f, 0.0f, 1.0f});
    EXPECT_EQ(zoom1.firstCopyX(), 0);
    EXPECT_EQ(zoom1.lastCopyX(), 3);
}

TEST(WrapViewTest, WindowRectanglesFlipYAndShiftByWorldCopies)
{
    struct Case {
        const char* name;
        Camera camera;
        float left, bottom, width, height;
        int copyX;
        SDL_FRect expected;
    };
    const Case cases[] = {
        // An exit at x = 10 on a 1024-wide world: copy 1 is in view, copy 0 far left.
        {"exit copy 1", {1000.0f, 0.0f, 1.0f}, -20.0f, -30.0f, 60.0f, 60.0f, 1, {4.0f, 689.0f, 60.0f, 60.0f}},
        {"exit copy 0", {1000.0f, 0.0f, 1.0f}, -20.0f, -30.0f, 60.0f, 60.0f, 0, {-1020.0f, 689.0f, 60.0f, 60.0f}},
        // A marchling at (100, 50) at zoom 2 covers x 195..205 and y 599..619.
        {"marchling", {0.0f, 0.0f, 2.0f}, 97.5f, 50.0f, 5.0f, 10.0f, 0, {195.0f, 599.0f, 10.0f, 20.0f}},
    };
    for (const Case& c : cases) {
        const WrapView view(nullptr, nullptr, 1280, 720, 1024, 1024, true, false, c.camera);
        const SDL_FRect rect = view.windowRect(c.left, c.bottom, c.width, c.height, c.copyX, 0);
        EXPECT_FLOAT_EQ(rect.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(rect.y, c.expected.y) << c.name;
        EXPECT_FLOAT_EQ(rect.w, c.expected.w) << c.name;
        EXPECT_FLOAT_EQ(rect.h, c.expected.h) << c.name;
    }
    const WrapView tall(nullptr, nullptr, 1280, 720, 1024, 512, false, true, Camera{0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(tall.windowRect(0.0f, 0.0f, 10.0f, 10.0f, 0, -1).y, 719.0f + 512.0f - 10.0f);
}

// Draws an 8 x 4 texture, red on its left half and blue on its right, into a software
// renderer and reads the window back.
class WrapViewDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDL_Surface* image = SDL_CreateSurface(8, 4, SDL_PIXELFORMAT_ARGB8888);
        for (int row = 0; row < 4; ++row) {
            auto* pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(image->pixels) + row * image->pitch);
            for (int col = 0; col < 8; ++col) {
                pixels[col] = col < 4 ? 0xFFFF0000u : 0xFF0000FFu;
            }
        }
        texture_ = SDL_CreateTextureFromSurface(window_.renderer(), image);
        SDL_DestroySurface(image);
        SDL_SetTextureScaleMode(texture_, SDL_SCALEMODE_NEAREST);
    }
    void TearDown() override { SDL_DestroyTexture(texture_); }
    void draw(float angle, bool flip, bool wrapX = false)
    {
        SDL_SetRenderDrawColor(window_.renderer(), 0, 0, 0, 255);
        SDL_RenderClear(window_.renderer());
        WrapView view(window_.renderer(), nullptr, 64, 64, 40, 40, wrapX, false, Camera{0.0f, 0.0f, 1.0f});
        view.drawTexture(texture_, 20.0f, 20.0f, 1.0f, angle, flip);
    }
    uint32_t at(int x, int y) const { return window_.pixel(x, y) | 0xFF000000u; }

    SoftwareRenderer window_{64, 64};
    SDL_Texture* texture_ = nullptr;
};

constexpr uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, black = 0xFF000000u;

TEST_F(WrapViewDrawTest, TextureIsCentredTurnedCounterClockwiseAndFlipped)
{
    // Centred on world (20, 20): window x 16..23, rows 63 - 22 .. 63 - 19.
    draw(0.0f, false);
    EXPECT_EQ(at(17, 42), red);
    EXPECT_EQ(at(22, 42), blue);
    EXPECT_EQ(at(17, 46), black);
    draw(0.0f, true);
    EXPECT_EQ(at(17, 42), blue);
    EXPECT_EQ(at(22, 42), red);
    // A quarter turn counter-clockwise puts the left half at the bottom of the world,
    // which is further down the window.
    draw(pi / 2.0f, false);
    EXPECT_EQ(at(20, 45), red);
    EXPECT_EQ(at(20, 39), blue);
}

TEST_F(WrapViewDrawTest, WrappingDrawsEveryCopyInView)
{
    // A 40-wide world seen through a 64-wide window: the copy one world to the right too.
    draw(0.0f, false, true);
    EXPECT_EQ(at(17, 42), red);
    EXPECT_EQ(at(57, 42), red);
    draw(0.0f, false, false);
    EXPECT_EQ(at(57, 42), black);
}

}  // namespace
