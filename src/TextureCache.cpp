/*
 * Loads images from the data folder into SDL textures and keeps each by file name until the cache
 * is destroyed, which destroys them all. Plain textures are made straight from the image.
 * Greyscale ones turn each pixel into white with an opacity taken from its brightness, so that a
 * colour modulation tints them, either as one texture or as a chain of halving levels picked by
 * draw scale. The current modulation is stored and applied to every greyscale texture: to existing
 * ones when it changes and to new ones as they load.
 */
#include "TextureCache.h"

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_DestroySurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

void applyColourMod(SDL_Texture* texture, uint32_t colour)
{
    // Unpacks 0xAABBGGRR. For example, 0xFF0000FF gives red 255, green 0, blue 0 and alpha 255.
    SDL_SetTextureColorMod(texture, static_cast<Uint8>(colour & 0xFF), static_cast<Uint8>((colour >> 8) & 0xFF),
                           static_cast<Uint8>((colour >> 16) & 0xFF));
    SDL_SetTextureAlphaMod(texture, static_cast<Uint8>((colour >> 24) & 0xFF));
}

}  // namespace

// Picks level floor(log2(1/scale)), clamped to the last level. residualScale is the scale left to
// draw that level at, within (0.5, 1] unless clamped. For example, scale 0.3 gives log2(3.33) =
// 1.74, so level 1 and a residual of 0.6. A scale of 1 or more, or one that is not positive, uses
// level 0 with the scale unchanged.
SDL_Texture* MipChain::levelForScale(float scale, float& residualScale) const
{
    if (levels.empty()) {
        residualScale = scale;
        return nullptr;
    }
    const int last = static_cast<int>(levels.size()) - 1;
    int level = 0;
    if (scale > 0.0f && scale < 1.0f) {
        // Compared as a float first: a tiny scale gives a level far beyond any int.
        const float wanted = std::floor(std::log2(1.0f / scale));
        level = wanted >= static_cast<float>(last) ? last : static_cast<int>(wanted);
    }
    residualScale = std::ldexp(1.0f, level) * scale;
    return levels[static_cast<size_t>(level)];
}

SDL_Surface* loadGreyscaleSurface(const char* path)
{
    SDL_Surface* loaded = IMG_Load(path);
    if (!loaded) {
        std::cerr << "Failed to load image: " << SDL_GetError() << '\n';
        return nullptr;
    }
    // Converted to RGBA8888 so every pixel is four bytes, read and written through memcpy with
    // each row start taken from the pitch.
    SDL_Surface* surface = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_RGBA8888);
    SDL_DestroySurface(loaded);
    if (!surface) {
        std::cerr << "Failed to convert surface format\n";
        return nullptr;
    }
    const SDL_PixelFormatDetails* details = SDL_GetPixelFormatDetails(surface->format);
    SDL_LockSurface(surface);
    auto* rows = static_cast<unsigned char*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        unsigned char* row = rows + static_cast<ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, row + 4 * x, sizeof pixel);
            Uint8 r, g, b, a;
            SDL_GetRGBA(pixel, details, nullptr, &r, &g, &b, &a);
            // The channel average, 0 to 255; the opacity is 255 minus it, so black gives alpha 255
            // and white gives 0. The source alpha is dropped.
            const int darkness = (r + g + b) / 3;
            pixel = SDL_MapRGBA(details, nullptr, 255, 255, 255, static_cast<Uint8>(255 - darkness));
            std::memcpy(row + 4 * x, &pixel, sizeof pixel);
        }
    }
    SDL_UnlockSurface(surface);
    return surface;
}

SDL_Texture* loadGreyscaleTexture(const char* path, SDL_Renderer* renderer)
{
    SDL_Surface* surface = loadGreyscaleSurface(path);
    if (!surface) {
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_DestroySurface(surface);
    if (!texture) {
        std::cerr << "Failed to create texture: " << SDL_GetError() << '\n';
        return nullptr;
    }
    // Blending makes the computed alpha show when drawn.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

TextureCache::TextureCache(SDL_Renderer* renderer, std::string dataFolder)
    : renderer_(renderer), dataFolder_(std::move(dataFolder))
{
}

TextureCache::~TextureCache()
{
    for (auto& [name, texture] : textures_) {
        SDL_DestroyTexture(texture);
    }
    for (auto& [name, texture] : greyscaleTextures_) {
        SDL_DestroyTexture(texture);
    }
    for (auto& [name, chain] : greyscaleMipChains_) {
        for (SDL_Texture* level : chain.levels) {
            SDL_DestroyTexture(level);
        }
    }
}

SDL_Texture* TextureCache::getTexture(const std::string& name)
{
    // Cached by name, so each file is loaded once; failures throw rather than return null.
    if (auto found = textures_.find(name); found != textures_.end()) {
        return found->second;
    }
    const std::string path = dataFolder_ + name;
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        throw std::runtime_error("Failed to load image: " + path + " - " + SDL_GetError());
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!texture) {
        const std::string error = SDL_GetError();
        // The error text is copied before the surface is freed.
        SDL_DestroySurface(surface);
        throw std::runtime_error("Failed to create texture from: " + path + " - " + error);
    }
    SDL_DestroySurface(surface);
    textures_.emplace(name, texture);
    return texture;
}

SDL_Texture* TextureCache::getGreyscaleTexture(const std::string& name)
{
    if (auto found = greyscaleTextures_.find(name); found != greyscaleTextures_.end()) {
        return found->second;
    }
    const std::string path = dataFolder_ + name;
    SDL_Texture* texture = loadGreyscaleTexture(path.c_str(), renderer_);
    if (!texture) {
        throw std::runtime_error("Failed to load greyscale texture: " + path + " - " + SDL_GetError());
    }
    // A texture loaded after setColourMod gets the same tint as those loaded before it.
    applyColourMod(texture, colourMod_);
    greyscaleTextures_.emplace(name, texture);
    return texture;
}

SDL_Texture* TextureCache::getGreyscaleMipTexture(const std::string& name, float scale, float& residualScale)
{
    auto found = greyscaleMipChains_.find(name);
    // The chain is built once per name; later calls only pick a level from it.
    if (found == greyscaleMipChains_.end()) {
        const std::string path = dataFolder_ + name;
        SurfacePtr surface(loadGreyscaleSurface(path.c_str()));
        if (!surface) {
            throw std::runtime_error("Failed to load greyscale image: " + path + " - " + SDL_GetError());
        }
        MipChain chain = buildMipChain(surface.get());
        for (SDL_Texture* level : chain.levels) {
            SDL_SetTextureBlendMode(level, SDL_BLENDMODE_BLEND);
            applyColourMod(level, colourMod_);
        }
        found = greyscaleMipChains_.emplace(name, std::move(chain)).first;
    }
    return found->second.levelForScale(scale, residualScale);
}

void TextureCache::setColourMod(uint32_t colour)
{
    // Only greyscale textures are tinted; plain ones from getTexture keep their colours.
    for (auto& [name, texture] : greyscaleTextures_) {
        applyColourMod(texture, colour);
    }
    for (auto& [name, chain] : greyscaleMipChains_) {
        for (SDL_Texture* level : chain.levels) {
            applyColourMod(level, colour);
        }
    }
    colourMod_ = colour;
}

MipChain TextureCache::buildMipChain(SDL_Surface* surface)
{
    MipChain chain;
    SDL_Texture* base = SDL_CreateTextureFromSurface(renderer_, surface);
    // A missing level 0 throws, since there is nothing yet to free.
    if (!base) {
        throw std::runtime_error(std::string("Failed to create mip level 0 texture: ") + SDL_GetError());
    }
    SDL_SetTextureScaleMode(base, SDL_SCALEMODE_LINEAR);
    chain.levels.push_back(base);

    // Smaller levels copy the pixels as they are: blending onto the fresh transparent
    // surface would darken the colour at soft edges. The caller's mode is restored after.
    SDL_BlendMode givenBlendMode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(surface, &givenBlendMode);

    SurfacePtr owned;
    SDL_Surface* current = surface;
    // Halves until a side is 4 or less, truncating odd sizes. For example, 64x32 gives levels of
    // 64x32, 32x16, 16x8 and 8x4.
    while (current->w > 4 && current->h > 4) {
        SurfacePtr next(SDL_CreateSurface(current->w / 2, current->h / 2, current->format));
        if (!next) {
            break;
        }
        // On the first pass this changes the caller's own surface, which the mode restore below
        // undoes.
        SDL_SetSurfaceBlendMode(current, SDL_BLENDMODE_NONE);
        if (!SDL_BlitSurfaceScaled(current, nullptr, next.get(), nullptr, SDL_SCALEMODE_LINEAR)) {
            break;
        }
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, next.get());
        if (!texture) {
            break;
        }
        SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_LINEAR);
        chain.levels.push_back(texture);
        // Replacing owned frees the previous intermediate surface; the caller's surface is never
        // freed here.
        owned = std::move(next);
        current = owned.get();
    }
    SDL_SetSurfaceBlendMode(surface, givenBlendMode);
    return chain;
}
