/*
 * Stores a map as one Material per pixel in a row-major grid whose row 0 is the bottom, fills it
 * with shapes clipped at the edges, and renders it to ARGB. hashPoint gives per-pixel grain,
 * valueNoise interpolates hashed lattice values into smooth blotches, and render combines both
 * with each material's palette and a lighter crust where a pixel lies close under air. saveTerrain
 * copies the rendered pixels into a Canvas and writes a PNG.
 */
#include "Terrain.h"

#include <algorithm>
#include <cstdlib>

#include "Canvas.h"

bool isSolid(Material m)
{
    return m != Material::Air;
}

bool isIndestructible(Material m)
{
    return m == Material::Rock || m == Material::Iron;
}

Terrain::Terrain(int width, int height)
    : width_(width), height_(height), cells_(static_cast<size_t>(width) * height, Material::Air)
{
}

Material Terrain::at(int x, int y) const
{
    // Outside cells read as air, so the look upward from the top row in render sees open sky.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Material::Air;
    return cells_[static_cast<size_t>(y) * width_ + x];
}

void Terrain::set(int x, int y, Material m)
{
    // Writes outside the grid are dropped, which lets every shape overhang the map's edges.
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        cells_[static_cast<size_t>(y) * width_ + x] = m;
}

void Terrain::rect(int x0, int y0, int x1, int y1, Material m)
{
    // Bounds are inclusive: rect(0, 0, 9, 0) fills ten cells, while x1 < x0 or y1 < y0 fills
    // nothing.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            set(x, y, m);
}

void Terrain::disc(int cx, int cy, int r, Material m)
{
    ellipse(cx, cy, r, r, m);
}

void Terrain::ellipse(int cx, int cy, int rx, int ry, Material m)
{
    // 64-bit products: with rx = ry = 300, rx2 * ry2 is 8.1e9, beyond a 32-bit int.
    const int64_t rx2 = int64_t(rx) * rx, ry2 = int64_t(ry) * ry;
    // A cell is inside when x²/rx² + y²/ry² ≤ 1, multiplied through by rx²·ry² to stay in
    // integers; a zero radius gives a one-cell-wide line, and disc with r = 0 a single cell.
    for (int y = -ry; y <= ry; ++y)
        for (int x = -rx; x <= rx; ++x)
            if (int64_t(x) * x * ry2 + int64_t(y) * y * rx2 <= rx2 * ry2)
                set(cx + x, cy + y, m);
}

void Terrain::recolour(int x0, int y0, int x1, int y1, Material from, Material to)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (at(x, y) == from)
                set(x, y, to);
}

uint32_t hashPoint(int x, int y, uint32_t seed)
{
    // Mixes seed and coordinates, then spreads the bits with xor-shifts and multiplies, so
    // neighbouring pixels get unrelated values.
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^ static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

int valueNoise(int x, int y, int cell, uint32_t seed)
{
    // Floor division: with cell 16, x = -1 falls in cell -1, not cell 0 as truncation would give.
    const int cx = x >= 0 ? x / cell : (x - cell + 1) / cell;
    const int cy = y >= 0 ? y / cell : (y - cell + 1) / cell;
    const int fx = x - cx * cell, fy = y - cy * cell;
    // Corner values are the hash's low 8 bits, 0..255, shared by every cell touching that lattice
    // point, so the noise is continuous.
    auto corner = [&](int i, int j) { return static_cast<int>(hashPoint(cx + i, cy + j, seed) & 0xFF); };
    const int top = corner(0, 0) * (cell - fx) + corner(1, 0) * fx;
    const int bottom = corner(0, 1) * (cell - fx) + corner(1, 1) * fx;
    // Integer bilinear blend; dividing by cell² returns to 0..255. With cell 16 and fx = fy = 8
    // the result is the four corners' sum / 4.
    return (top * (cell - fy) + bottom * fy) / (cell * cell);
}

namespace {

struct Rgb {
    int r, g, b;
};

Rgb shade(Rgb c, int delta)
{
    return {c.r + delta, c.g + delta, c.b + delta};
}

Rgb mix(Rgb a, Rgb b, int t)  // t in 0..256
{
    // t is a weight out of 256: 0 keeps a, 128 gives the midpoint, 256 gives b.
    return {a.r + (b.r - a.r) * t / 256, a.g + (b.g - a.g) * t / 256, a.b + (b.b - a.b) * t / 256};
}

}  // namespace

std::vector<uint32_t> Terrain::render() const
{
    // Air pixels stay 0, fully transparent.
    std::vector<uint32_t> out(cells_.size(), 0);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const Material m = at(x, y);
            if (m == Material::Air)
                continue;
            // Depth below the open air above, up to 8: lights the top crust.
            int depth = 0;
            // Counts solid cells directly above, up to 8; a pixel with air right above has depth
            // 0.
            while (depth < 8 && isSolid(at(x, y + depth + 1)))
                ++depth;
            // grain is -8..7, blotch below is -128..127.
            const int grain = static_cast<int>(hashPoint(x, y, 7) & 15) - 8;
            const int blotch = valueNoise(x, y, 16, 3) - 128;
            Rgb c{};
            switch (m) {
            case Material::Earth: {
                // Soil in slanted strata, a sandy crust where it meets the air.
                const int band = ((y * 5 + valueNoise(x, y, 32, 11) / 4) / 14) % 3;
                c = band == 0 ? Rgb{128, 86, 50} : band == 1 ? Rgb{112, 74, 44} : Rgb{136, 96, 58};
                c = shade(c, grain + blotch / 12);
                // The crust weight is 200 at depth 0, 150 at 1 and 100 at 2.
                if (depth < 3)
                    c = mix(c, Rgb{196, 160, 92}, 200 - depth * 50);
                break;
            }
            case Material::Foliage: {
                // Hashing x / 3 and y / 3 makes 3×3 leaf blocks; leaf * 4 spans weights 0..252.
                const int leaf = static_cast<int>(hashPoint(x / 3, y / 3, 23) & 63);
                c = mix(Rgb{40, 96, 44}, Rgb{96, 156, 60}, leaf * 4);
                c = shade(c, grain / 2 + blotch / 10);
                if (depth < 2)
                    c = mix(c, Rgb{150, 200, 96}, 160);
                break;
            }
            case Material::Rock: {
                c = shade(Rgb{78, 78, 92}, grain + blotch / 6);
                // Fine cracks where the noise crosses its middle.
                if (std::abs(valueNoise(x, y, 24, 5) - 128) < 3)
                    c = shade(c, -22);
                // Only the top two rows of rock and iron get the light edge, against three for
                // earth.
                if (depth < 2)
                    c = mix(c, Rgb{150, 152, 170}, 170);
                break;
            }
            case Material::Iron: {
                // Plates are 32 pixels square: a dark seam at offset 0, a highlight at 1, and
                // rivets where both offsets are 4 or 28, four per plate.
                const int px = x & 31, py = y & 31;
                c = shade(Rgb{70, 62, 58}, grain / 2 + blotch / 14);
                if (px == 0 || py == 0)
                    c = shade(c, -26);
                else if (px == 1 || py == 1)
                    c = shade(c, 18);
                if ((px == 4 || px == 28) && (py == 4 || py == 28))
                    c = Rgb{190, 140, 70};  // brass rivets
                if (depth < 2)
                    c = mix(c, Rgb{170, 150, 130}, 150);
                break;
            }
            case Material::Air:
                break;
            }
            // Only the alpha carries meaning for the game, so the colours are free to vary with
            // texture.
            const int alpha = isIndestructible(m) ? 0xFF : 0xFE;
            // Flips rows: world y = 0, the bottom, lands on image row height - 1.
            out[static_cast<size_t>(height_ - 1 - y) * width_ + x] = argb(alpha, c.r, c.g, c.b);
        }
    return out;
}

void saveTerrain(const Terrain& terrain, const std::string& path)
{
    Canvas canvas(terrain.width(), terrain.height());
    const std::vector<uint32_t> pixels = terrain.render();
    for (int y = 0; y < terrain.height(); ++y)
        for (int x = 0; x < terrain.width(); ++x)
            canvas.set(x, y, pixels[static_cast<size_t>(y) * terrain.width() + x]);
    savePng(canvas, path);
}
