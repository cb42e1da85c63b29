#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a map pixel is made of. The game reads only the alpha: 0 air,
// 0xFE terrain that can be dug and built on, 0xFF terrain that nothing changes.
enum class Material : uint8_t {
    Air,
    Earth,    // diggable soil
    Foliage,  // diggable leaves and branches
    Rock,     // indestructible stone
    Iron,     // indestructible riveted plate
};

bool isSolid(Material m);
bool isIndestructible(Material m);

// A map drawn in world coordinates: x to the right, y upward, (0, 0) the
// bottom-left pixel. Everything here is integer arithmetic so that the image,
// and hence its digest, is the same on every machine.
class Terrain {
public:
    Terrain(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    Material at(int x, int y) const;
    void set(int x, int y, Material m);

    // Inclusive rectangles.
    void rect(int x0, int y0, int x1, int y1, Material m);
    void disc(int cx, int cy, int r, Material m);
    void ellipse(int cx, int cy, int rx, int ry, Material m);
    // Every column x in [x0, x1] from y0 up to top(x) inclusive.
    template <typename Top>
    void columns(int x0, int x1, int y0, Top top, Material m)
    {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0, t = top(x); y <= t; ++y)
                set(x, y, m);
    }
    // Replaces one material by another inside a rectangle.
    void recolour(int x0, int y0, int x1, int y1, Material from, Material to);

    // ARGB pixels, image row 0 at the top, coloured by material with
    // position-seeded texture and lit top edges.
    std::vector<uint32_t> render() const;

private:
    int width_;
    int height_;
    std::vector<Material> cells_;
};

// Integer hash of a position, the texture's only variation.
uint32_t hashPoint(int x, int y, uint32_t seed);
// Smooth integer value noise in 0..255 over cells of `cell` pixels.
int valueNoise(int x, int y, int cell, uint32_t seed);

void saveTerrain(const Terrain& terrain, const std::string& path);
