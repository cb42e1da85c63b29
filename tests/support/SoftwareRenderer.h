#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include <SDL3/SDL.h>

// A software renderer that draws into a window-sized surface of its own, so that a test can
// read back what was drawn. Textures and caches made with the renderer must be gone before it.
class SoftwareRenderer {
public:
    // Throws std::runtime_error with SDL's message when SDL cannot make the surface or renderer.
    SoftwareRenderer(int width, int height)
        : target_(SDL_CreateSurface(width, height, SDL_PIXELFORMAT_ARGB8888)),
          renderer_(target_ ? SDL_CreateSoftwareRenderer(target_) : nullptr)
    {
        if (!renderer_) {
            const std::string error = SDL_GetError();
            SDL_DestroySurface(target_);
            throw std::runtime_error(error);
        }
    }

    ~SoftwareRenderer()
    {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroySurface(target_);
    }

    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }

    // The pixel at column x of row y, rows counted from the top, as 0xAARRGGBB, with everything
    // drawn so far.
    uint32_t pixel(int x, int y) const
    {
        SDL_FlushRenderer(renderer_);
        uint32_t value = 0;
        const auto* row = static_cast<const uint8_t*>(target_->pixels) + y * target_->pitch;
        std::memcpy(&value, row + x * static_cast<int>(sizeof value), sizeof value);
        return value;
    }

private:
    SDL_Surface* target_;
    SDL_Renderer* renderer_;
};
