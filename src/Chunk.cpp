/*
 * Owns a chunk's pixel array and the SDL texture it is drawn from. Writes only set a dirty flag.
 * getTexture creates the texture on first use and re-uploads the pixels, flipping their rows, only
 * when the flag is set. A copy shares pixels by value but never the texture, and each object
 * destroys only its own texture.
 */
#include "Chunk.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include <SDL3/SDL.h>

#include "HashFeed.h"

Chunk::Chunk() : pixels_(pixelCount, clearedPixel)
{
}

// texture_ stays null, so the copy creates its own texture on first draw, which also forces an
// upload.
Chunk::Chunk(const Chunk& other) : pixels_(other.pixels_), dirty_(other.dirty_)
{
}

Chunk::~Chunk()
{
    if (texture_) {
        SDL_DestroyTexture(texture_);
    }
}

void Chunk::hash(IHasher& hasher) const
{
    HashFeed(hasher).feedEach(pixels_);
}

// The renderer is used only on the first call. Later calls return the texture tied to that first
// renderer.
SDL_Texture* Chunk::getTexture(SDL_Renderer* renderer) const
{
    if (!texture_) {
        texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, size, size);
        if (!texture_) {
            throw std::runtime_error(std::string("Failed to create chunked world texture - ") + SDL_GetError());
        }
        SDL_SetTextureScaleMode(texture_, SDL_SCALEMODE_LINEAR);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        // A new texture's contents are undefined, so an upload is forced even for a clean chunk.
        dirty_ = true;
    }
    if (dirty_) {
        void* target = nullptr;
        int pitch = 0;
        if (!SDL_LockTexture(texture_, nullptr, &target, &pitch)) {
            throw std::runtime_error(std::string("Failed to lock chunked world texture - ") + SDL_GetError());
        }
        // Texture rows run top down, pixel rows bottom up.
        auto* rows = static_cast<uint8_t*>(target);
        // The pitch can exceed 256 * 4 bytes, so destination rows are stepped by pitch. For
        // example, r = 0 receives pixel row 255, the highest world row.
        for (int r = 0; r < size; ++r) {
            std::memcpy(rows + static_cast<size_t>(r) * pitch, &pixels_[static_cast<size_t>(size - 1 - r) * size],
                        size * sizeof(uint32_t));
        }
        SDL_UnlockTexture(texture_);
        dirty_ = false;
    }
    return texture_;
}
