#pragma once

#include <cstdint>
#include <vector>

class IHasher;
struct SDL_Renderer;
struct SDL_Texture;

// Terrain pixels are ARGB8888 values; the top alpha values mark terrain.
constexpr uint32_t filledPixel = 0xFEFFFFFF;
constexpr uint32_t clearedPixel = 0;

inline bool isSolidPixel(uint32_t pixel)
{
    return pixel > 0xFDFFFFFFu;
}
inline bool isIndestructiblePixel(uint32_t pixel)
{
    return (pixel >> 24) == 0xFF;
}

// One 256 x 256 block of terrain pixels, row 0 being the lowest world row, with the
// texture it is drawn from, refreshed only when the pixels changed since the last upload.
class Chunk {
public:
    static constexpr int size = 256;
    static constexpr int pixelCount = size * size;

    Chunk();
    // A copy shares no texture: each copy uploads its own when first drawn.
    Chunk(const Chunk& other);
    Chunk& operator=(const Chunk&) = delete;
    ~Chunk();

    static int index(int x, int y) { return ((y & 0xFF) << 8) | (x & 0xFF); }

    uint32_t pixel(int x, int y) const { return pixels_[index(x, y)]; }
    void setPixel(int x, int y, uint32_t value)
    {
        pixels_[index(x, y)] = value;
        dirty_ = true;
    }
    bool isDirty() const { return dirty_; }

    // Every pixel, least significant byte first, in index order.
    void hash(IHasher& hasher) const;
    SDL_Texture* getTexture(SDL_Renderer* renderer) const;

private:
    std::vector<uint32_t> pixels_;
    mutable SDL_Texture* texture_ = nullptr;
    mutable bool dirty_ = true;
};
