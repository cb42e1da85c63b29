#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include "MapInfo.h"
#include "StartRecords.h"
#include "TempDir.h"
#include "glintmarch/GlintmarchGame.h"
#include "glintmarch/RunningGlintmarch.h"

namespace glintmarch_test {

constexpr uint32_t ground = 0xFE8040A0u;
constexpr uint32_t rock = 0xFF606060u;

// A terrain image built pixel by pixel, with y counted upwards from the bottom row.
class TerrainImage {
public:
    TerrainImage(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height, 0) {}

    void fill(int left, int bottom, int width, int height, uint32_t pixel)
    {
        for (int y = bottom; y < bottom + height; ++y)
            for (int x = left; x < left + width; ++x)
                if (x >= 0 && x < width_ && y >= 0 && y < height_)
                    pixels_[size_t(height_ - 1 - y) * width_ + x] = pixel;
    }

    void save(const std::string& path) const
    {
        SDL_Surface* surface = SDL_CreateSurface(width_, height_, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            throw std::runtime_error(SDL_GetError());
        for (int row = 0; row < height_; ++row)
            std::copy_n(&pixels_[size_t(row) * width_], width_,
                        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + row * surface->pitch));
        const bool saved = IMG_SavePNG(surface, path.c_str());
        SDL_DestroySurface(surface);
        if (!saved)
            throw std::runtime_error(SDL_GetError());
    }

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

// Ledges every 160 pixels with gaps, low walls and rock, over an indestructible floor:
// enough for walking, falling, turning, digging into rock and every trigger.
inline TerrainImage ledgeTerrain(int width, int height)
{
    TerrainImage image(width, height);
    image.fill(0, 0, width, 8, rock);
    for (int y = 8; y < height; y += 160) {
        for (int x = 0; x < width; x += 300) {
            image.fill(x, y, 260, 12, ground);
            image.fill(x + 120, y + 12, 6, 3, ground);
            image.fill(x + 200, y + 12, 8, 30, ground);
            image.fill(x + 60, y - 10, 20, 10, rock);
        }
    }
    return image;
}

// Every Glintmarch map image at its shipped size, in a temporary data folder.
class MapImageFolder {
public:
    MapImageFolder()
    {
        const struct {
            const char* file;
            int width, height;
        } images[] = {{"world.png", 1024, 1024},
                      {"world2.png", 512, 768},
                      {"coop.png", 768, 768},
                      {"tutorial_dig_down.png", 1024, 768},
                      {"tutorial_dig_sideways.png", 1024, 1024},
                      {"tutorial_bridge.png", 1280, 768},
                      {"tutorial_pit.png", 1024, 768}};
        for (const auto& image : images)
            ledgeTerrain(image.width, image.height).save(dir_.folder() + image.file);
    }

    std::string folder() const { return dir_.folder(); }
    void save(const TerrainImage& image, const std::string& file) const { image.save(dir_.folder() + file); }

private:
    TempDir dir_;
};

// A running game on the test images: the map's shipped digest does not apply to them.
inline std::unique_ptr<RunningGlintmarch> makeRunning(const std::shared_ptr<GlintmarchGame>& game,
                                                      const MapImageFolder& images, MapInfo map,
                                                      const GameStartInfo& start)
{
    map.expectedImageDigest = 0;
    return std::make_unique<RunningGlintmarch>(game, start, map, images.folder());
}

}  // namespace glintmarch_test
