#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include "ChunkedWorld.h"
#include "MapInfo.h"
#include "TempDir.h"
#include "glintmarch/IMarchlingWorld.h"

// A small terrain drawn as text, top row first, saved as a map image and loaded into a
// ChunkedWorld: '#' diggable ground (alpha 0xFE), '@' indestructible rock (alpha 0xFF),
// anything else empty. The last text row is world row 0; the world is padded with empty
// pixels to whole 256-pixel chunks.
class TerrainFixture {
public:
    explicit TerrainFixture(const std::vector<std::string>& rows, int playerCount = 1, int localPlayer = 0,
                            int delayFrames = 1, bool wrapX = false, bool wrapY = false)
    {
        const int height = static_cast<int>(rows.size());
        int width = 1;
        for (const std::string& row : rows) {
            width = std::max(width, static_cast<int>(row.size()));
        }
        SDL_Surface* surface = SDL_CreateSurface(width, std::max(height, 1), SDL_PIXELFORMAT_ARGB8888);
        if (!surface) {
            throw std::runtime_error(SDL_GetError());
        }
        for (int i = 0; i < height; ++i) {
            auto* pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + i * surface->pitch);
            for (int j = 0; j < width; ++j) {
                const char c = j < static_cast<int>(rows[i].size()) ? rows[i][j] : ' ';
                pixels[j] = c == '#' ? 0xFE8040A0u : c == '@' ? 0xFF606060u : 0u;
            }
        }
        const bool saved = IMG_SavePNG(surface, (dir_.folder() + "terrain.png").c_str());
        SDL_DestroySurface(surface);
        if (!saved) {
            throw std::runtime_error(SDL_GetError());
        }
        MapInfo map;
        map.imageFile = "terrain.png";
        map.wrapX = wrapX;
        map.wrapY = wrapY;
        world_ = std::make_unique<ChunkedWorld>(nullptr, playerCount, localPlayer, delayFrames, map, dir_.folder());
    }

    ChunkedWorld& world() { return *world_; }

private:
    TempDir dir_;
    std::unique_ptr<ChunkedWorld> world_;
};

// One player's view of a ChunkedWorld, for stepping a single marchling in tests.
class PlayerTerrainView : public IMarchlingWorld {
public:
    PlayerTerrainView(ChunkedWorld& world, int player) : world_(world), player_(player) {}

    int width() const override { return world_.width(); }
    int height() const override { return world_.height(); }
    bool isSolid(int x, int y) const override { return world_.isSolid(player_, x, y); }
    bool isIndestructible(int x, int y) const override { return world_.isIndestructible(x, y); }
    void fill(int x, int y) override { world_.fill(player_, x, y); }
    void clear(int x, int y) override { world_.clear(player_, x, y); }
    void wrapPoint(int& x, int& y) const override { world_.wrapPoint(x, y); }

private:
    ChunkedWorld& world_;
    int player_;
};

// Terrain of solid columns: heights[x] pixels of material from world row 0 up, so a
// marchling on column x stands at y = heights[x].
inline std::vector<std::string> columns(const std::vector<int>& heights, char material = '#')
{
    int top = 1;
    for (int h : heights) {
        top = std::max(top, h + 1);
    }
    std::vector<std::string> rows(static_cast<size_t>(top), std::string(heights.size(), '.'));
    for (size_t x = 0; x < heights.size(); ++x) {
        for (int y = 0; y < heights[x]; ++y) {
            rows[static_cast<size_t>(top - 1 - y)][x] = material;
        }
    }
    return rows;
}
