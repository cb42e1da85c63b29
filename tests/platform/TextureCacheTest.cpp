/*
 * Checks TextureCache, which loads PNG files by name relative to a directory prefix and hands out
 * plain, greyscale and mipmapped greyscale textures for one renderer. Each kind keeps its own
 * entry per file name, so a repeated request returns the same texture without reading the file,
 * while a failed load leaves nothing behind. Greyscale textures share a colour modulation that
 * setColourMod applies both to existing ones and to later ones. buildMipChain hands back levels
 * that these tests destroy themselves, and MipChain::levelForScale picks a level plus the scale
 * still to apply to it. SDL runs with its dummy video driver and a 64×64 SoftwareRenderer, so no
 * display is needed.
 */
#include "TextureCache.h"

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "SoftwareRenderer.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Rgba {
    Uint8 r, g, b, a;
};

// Fills every pixel of a new RGBA32 surface with one colour; the caller destroys the surface.
SDL_Surface* makeSurface(int w, int h, Rgba fill)
{
    SDL_Surface* surface = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            SDL_WriteSurfacePixel(surface, x, y, fill.r, fill.g, fill.b, fill.a);
        }
    }
    return surface;
}

Rgba readPixel(SDL_Surface* surface, int x, int y)
{
    Rgba p{};
    EXPECT_TRUE(SDL_ReadSurfacePixel(surface, x, y, &p.r, &p.g, &p.b, &p.a));
    return p;
}

// SDL reports texture sizes as floats; a texture's size is whole pixels, so the cast loses
// nothing.
std::array<int, 2> textureSize(SDL_Texture* texture)
{
    float w = 0, h = 0;
    EXPECT_TRUE(SDL_GetTextureSize(texture, &w, &h));
    return {static_cast<int>(w), static_cast<int>(h)};
}

// Colour and alpha modulation are read together as {r, g, b, a}, the layout the colour-mod
// expectations use.
std::array<int, 4> textureMod(SDL_Texture* texture)
{
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    return {r, g, b, a};
}

void destroyChain(MipChain& chain)
{
    for (SDL_Texture* level : chain.levels) {
        SDL_DestroyTexture(level);
    }
}

class TextureCacheTest : public ::testing::Test {
protected:
    // The dummy driver lets the video subsystem start without a display. It is started once for
    // the suite and stopped in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
        ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    }

    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    // Returns the bare name rather than the full path, because the cache adds the directory prefix
    // itself.
    std::string writePng(const std::string& name, int w, int h, Rgba fill)
    {
        SDL_Surface* surface = makeSurface(w, h, fill);
        EXPECT_TRUE(IMG_SavePNG(surface, (dir_ / name).string().c_str())) << SDL_GetError();
        SDL_DestroySurface(surface);
        return name;
    }

    // Members initialise in declaration order: dir_ reads tempDir_, and cache_ takes window_'s
    // renderer, so both must stay declared after what they use. Destruction runs in reverse, so
    // the cache goes before the renderer its textures belong to.
    TempDir tempDir_;
    const fs::path dir_ = tempDir_.path();
    SoftwareRenderer window_{64, 64};
    std::unique_ptr<TextureCache> cache_ = std::make_unique<TextureCache>(window_.renderer(), dir_.string() + "/");
};

TEST_F(TextureCacheTest, GreyscaleTurnsDarknessIntoOpacity)
{
    SDL_Surface* image = makeSurface(4, 1, {0, 0, 0, 0});
    SDL_WriteSurfacePixel(image, 0, 0, 30, 60, 90, 255);
    SDL_WriteSurfacePixel(image, 1, 0, 255, 255, 255, 255);
    SDL_WriteSurfacePixel(image, 2, 0, 0, 0, 0, 0);
    SDL_WriteSurfacePixel(image, 3, 0, 10, 20, 41, 9);
    const std::string path = (dir_ / "shape.png").string();
    ASSERT_TRUE(IMG_SavePNG(image, path.c_str()));
    SDL_DestroySurface(image);

    SDL_Surface* grey = loadGreyscaleSurface(path.c_str());
    ASSERT_NE(grey, nullptr);
    // The expected alphas equal 255 minus the integer mean of r, g and b, with the colour forced
    // to white. For example, (30+60+90)/3 = 60 gives 195, and (10+20+41)/3 = 23 gives 232. Source
    // alpha plays no part: the fully transparent black pixel 2 comes out fully opaque.
    const std::array<Uint8, 4> expectedAlpha = {195, 0, 255, 232};
    for (int x = 0; x < 4; ++x) {
        const Rgba p = readPixel(grey, x, 0);
        EXPECT_EQ(p.r, 255);
        EXPECT_EQ(p.g, 255);
        EXPECT_EQ(p.b, 255);
        EXPECT_EQ(p.a, expectedAlpha[x]) << "pixel " << x;
    }
    SDL_DestroySurface(grey);
}

TEST_F(TextureCacheTest, EachKindReadsItsFileOnce)
{
    writePng("plain.png", 8, 8, {10, 20, 30, 255});
    writePng("grey.png", 8, 8, {10, 20, 30, 255});
    writePng("mip.png", 8, 8, {10, 20, 30, 255});
    float residual = 0;
    SDL_Texture* plain = cache_->getTexture("plain.png");
    SDL_Texture* grey = cache_->getGreyscaleTexture("grey.png");
    SDL_Texture* mip = cache_->getGreyscaleMipTexture("mip.png", 1.0f, residual);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(mip, nullptr);
    // With the files gone any further read would fail, so the equal pointers below show each kind
    // answers from its cache.
    fs::remove(dir_ / "plain.png");
    fs::remove(dir_ / "grey.png");
    fs::remove(dir_ / "mip.png");

    EXPECT_EQ(cache_->getTexture("plain.png"), plain);
    EXPECT_EQ(cache_->getGreyscaleTexture("grey.png"), grey);
    EXPECT_EQ(cache_->getGreyscaleMipTexture("mip.png", 1.0f, residual), mip);
    // Scale 0.5 picks the 4×4 level of the 8×8 chain, a different texture; 0.5 at half size leaves
    // a residual of 1.
    EXPECT_NE(cache_->getGreyscaleMipTexture("mip.png", 0.5f, residual), mip);
    EXPECT_FLOAT_EQ(residual, 1.0f);
}

TEST_F(TextureCacheTest, MissingFilesRaiseErrorsNamingThem)
{
    const std::string path = dir_.string() + "/absent.png";
    float residual = 0;
    struct Case {
        std::function<void()> call;
        std::string prefix;
    };
    const std::vector<Case> cases = {
        {[&] { cache_->getTexture("absent.png"); }, "Failed to load image: " + path + " - "},
        {[&] { cache_->getGreyscaleTexture("absent.png"); }, "Failed to load greyscale texture: " + path + " - "},
        {[&] { cache_->getGreyscaleMipTexture("absent.png", 1.0f, residual); },
         "Failed to load greyscale image: " + path + " - "},
    };
    // Only the prefix is fixed; whatever follows " - " is not compared.
    for (const Case& c : cases)
        EXPECT_THAT(errorOf(c.call), ::testing::StartsWith(c.prefix));
    // Nothing is remembered for a failed name: the file is tried again once it exists.
    writePng("absent.png", 4, 4, {0, 0, 0, 255});
    EXPECT_NE(cache_->getTexture("absent.png"), nullptr);
    EXPECT_NE(cache_->getGreyscaleTexture("absent.png"), nullptr);
    EXPECT_NE(cache_->getGreyscaleMipTexture("absent.png", 1.0f, residual), nullptr);
}

TEST_F(TextureCacheTest, ColourModTintsGreyscaleTexturesIncludingLaterOnes)
{
    writePng("a.png", 16, 16, {0, 0, 0, 255});
    writePng("b.png", 16, 16, {0, 0, 0, 255});
    float residual = 0;
    SDL_Texture* plain = cache_->getTexture("a.png");
    SDL_Texture* before = cache_->getGreyscaleTexture("a.png");
    SDL_Texture* mipBefore = cache_->getGreyscaleMipTexture("a.png", 0.25f, residual);
    EXPECT_EQ(textureMod(before), (std::array<int, 4>{255, 255, 255, 255}));

    // The top byte of the value is alpha, then blue, green and red. So 0x80FF0000 gives blue 255
    // with alpha 128, and 0xFF00FF00 below gives green 255 with full alpha.
    cache_->setColourMod(0x80FF0000);
    const std::array<int, 4> blueHalf = {0, 0, 255, 128};
    EXPECT_EQ(textureMod(before), blueHalf);
    EXPECT_EQ(textureMod(mipBefore), blueHalf);
    EXPECT_EQ(textureMod(cache_->getGreyscaleTexture("b.png")), blueHalf);
    for (float scale : {1.0f, 0.5f, 0.25f}) {
        EXPECT_EQ(textureMod(cache_->getGreyscaleMipTexture("b.png", scale, residual)), blueHalf);
    }
    // Plain textures keep the neutral modulation whatever is set.
    EXPECT_EQ(textureMod(plain), (std::array<int, 4>{255, 255, 255, 255}));

    cache_->setColourMod(0xFF00FF00);
    EXPECT_EQ(textureMod(before), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(TextureCacheTest, MipChainHalvesDownToFourPixels)
{
    struct Case {
        int w, h;
        std::vector<std::array<int, 2>> sizes;
    };
    // The sizes halve, dropping odd remainders, only while both sides exceed 4. So 64×64 ends at
    // 4×4, 5×100 stops at 2×50, and 9×3 and 4×4 stay single.
    const std::vector<Case> cases = {
        {64, 64, {{64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}}},
        {4, 4, {{4, 4}}},
        {5, 100, {{5, 100}, {2, 50}}},
        {9, 3, {{9, 3}}},
    };
    for (const Case& c : cases) {
        SDL_Surface* surface = makeSurface(c.w, c.h, {255, 255, 255, 128});
        MipChain chain = cache_->buildMipChain(surface);
        std::vector<std::array<int, 2>> sizes;
        for (SDL_Texture* level : chain.levels) {
            sizes.push_back(textureSize(level));
        }
        EXPECT_EQ(sizes, c.sizes) << c.w << "x" << c.h;
        destroyChain(chain);
        SDL_DestroySurface(surface);
    }
}

TEST_F(TextureCacheTest, SmallerLevelsKeepTheColourOfTranslucentPixels)
{
    SDL_Surface* surface = makeSurface(8, 8, {255, 255, 255, 128});
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
    MipChain chain = cache_->buildMipChain(surface);
    ASSERT_EQ(chain.levels.size(), 2u);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    // Building the chain must leave the source surface's blend mode as it found it.
    SDL_GetSurfaceBlendMode(surface, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);

    // Copy level 1 unblended into the render target and read it back.
    SDL_SetTextureBlendMode(chain.levels[1], SDL_BLENDMODE_NONE);
    const SDL_FRect dst = {0, 0, 4, 4};
    ASSERT_TRUE(SDL_RenderTexture(window_.renderer(), chain.levels[1], nullptr, &dst));
    const SDL_Rect area = {0, 0, 4, 4};
    SDL_Surface* pixels = SDL_RenderReadPixels(window_.renderer(), &area);
    ASSERT_NE(pixels, nullptr) << SDL_GetError();
    const Rgba p = readPixel(pixels, 1, 1);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.b, 255);
    // Full white at about half alpha shows the smaller level did not darken translucent pixels
    // while shrinking them.
    EXPECT_NEAR(p.a, 128, 1);
    SDL_DestroySurface(pixels);
    destroyChain(chain);
    SDL_DestroySurface(surface);
}

TEST_F(TextureCacheTest, LevelForScalePicksLevelOfAboutTheSize)
{
    SDL_Surface* surface = makeSurface(64, 64, {0, 0, 0, 255});
    MipChain chain = cache_->buildMipChain(surface);
    SDL_DestroySurface(surface);
    ASSERT_EQ(chain.levels.size(), 5u);
    struct Case {
        float scale;
        size_t level;
        float residual;
    };
    // The residual is the scale times 2 to the power of the level: 0.3 at level 1 gives 0.6, and
    // 0.01 at level 4 gives 0.16. The code goes down a level only while the next level's residual
    // stays at or below 1. So 0.3 stops at level 1 because level 2 would give 1.2, 1.5 stays at
    // level 0, and the smallest level takes any lower scale. Zero and negative scales stay at
    // level 0 with the scale unchanged.
    const std::vector<Case> cases = {
        {1.5f, 0, 1.5f},   {1.0f, 0, 1.0f},      {0.5f, 1, 1.0f}, {0.3f, 1, 0.6f},   {0.25f, 2, 1.0f},
        {0.01f, 4, 0.16f}, {1e-30f, 4, 16e-30f}, {0.0f, 0, 0.0f}, {-1.0f, 0, -1.0f},
    };
    for (const Case& c : cases) {
        // 99 marks the residual as unwritten, so a call that never sets it fails the check.
        float residual = 99.0f;
        EXPECT_EQ(chain.levelForScale(c.scale, residual), chain.levels[c.level]) << "scale " << c.scale;
        EXPECT_FLOAT_EQ(residual, c.residual) << "scale " << c.scale;
    }
    destroyChain(chain);
}

}  // namespace
