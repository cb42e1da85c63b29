// The map images. Coordinates here are world pixels, y upward, exactly as the
// game's map table gives spawn points and exits; every image is a whole number
// of 256-pixel chunks so that world and image coincide.
#include <algorithm>

#include "Assets.h"
#include "Terrain.h"

namespace {

// A gently uneven top surface: height base plus 0..amplitude, varying slowly
// enough (at most one pixel per column) for marchlings to walk over it.
int rolling(int x, int base, int amplitude, uint32_t seed)
{
    return base + valueNoise(x, 0, 24, seed) * amplitude / 256;
}

// Solid ground from y0 up to `top`, earth over rock: `crust` pixels of earth.
void ground(Terrain& t, int x0, int x1, int y0, int top, int crust, Material core = Material::Rock)
{
    t.rect(x0, y0, x1, top - crust, core);
    t.rect(x0, top - crust + 1, x1, top, Material::Earth);
}

// Tutorial 1: the marchling lands in a shallow trough whose floor is a slab of
// soil; under it lies a cave that leads to the exit at (700, 275).
void tutorialDigDown(const std::string& dir)
{
    Terrain t(1024, 768);
    t.columns(0, 1023, 0, [](int x) { return rolling(x, 419, 10, 101); }, Material::Rock);
    t.rect(0, 400, 1023, 419, Material::Rock);
    // The trough: floor slab y 388..399 (walked on at y 400), rock walls 20 high.
    t.rect(660, 388, 939, 440, Material::Air);
    t.rect(660, 388, 939, 399, Material::Earth);
    // The cave below, floor walked on at y 260, closed at both ends.
    t.rect(650, 260, 999, 387, Material::Air);
    // Soil pockets in the plateau, for looks.
    t.ellipse(300, 380, 120, 30, Material::Earth);
    t.ellipse(180, 300, 90, 24, Material::Earth);
    t.columns(0, 640, 420, [](int x) { return rolling(x, 420, 14, 102); }, Material::Earth);
    t.columns(960, 1023, 420, [](int x) { return rolling(x, 420, 14, 103); }, Material::Earth);
    saveTerrain(t, dir + "/tutorial_dig_down.png");
}

// Tutorial 2: the marchlings land on a ledge between a rock wall and a plug
// of soil. Through the plug a shaft drops into a corridor that runs back
// under the ledge to the exit at (780, 400).
void tutorialDigSideways(const std::string& dir)
{
    Terrain t(1024, 1024);
    t.rect(0, 0, 1023, 779, Material::Rock);
    t.columns(0, 639, 780, [](int x) { return rolling(x, 780, 24, 201); }, Material::Earth);
    // The ledge walked on at y 700, open to the sky.
    t.rect(640, 700, 899, 1023, Material::Air);
    t.rect(640, 690, 899, 699, Material::Earth);
    // The plug: 30 pixels of soil, rock above it.
    t.rect(900, 700, 929, 740, Material::Earth);
    // Shaft and corridor, walked on at y 385.
    t.rect(930, 385, 989, 779, Material::Air);
    t.rect(700, 385, 989, 440, Material::Air);
    t.columns(700, 989, 420, [](int x) { return 440 + valueNoise(x, 0, 16, 9) * 10 / 256; }, Material::Air);
    t.rect(700, 378, 989, 384, Material::Earth);
    saveTerrain(t, dir + "/tutorial_dig_sideways.png");
}

// Tutorial 3 (wraps vertically): a cliff walked on at y 600 ending at x 639,
// a bottomless chasm with two floating thickets, and the exit island walked on
// at y 486 from x 1000. A chain of bridges from the cliff edge runs into each
// thicket's sloping flank; the marchling climbs over it and needs a new
// bridge from its far edge.
void foliageIsland(Terrain& t, int x0, int x1, int baseTop, int crest, uint32_t seed)
{
    // Left flank rises 3 pixels for every 2 columns; the crest is nearly flat;
    // the right edge is a sheer drop where the next bridge begins.
    auto top = [&](int x) {
        const int ramp = baseTop + (x - x0) * 3 / 2;
        return std::min(ramp, crest + valueNoise(x, 0, 12, seed) * 3 / 256);
    };
    for (int x = x0; x <= x1; ++x) {
        const int mid = (x0 + x1) / 2, half = (x1 - x0) / 2;
        const int d = (x - mid) * 16 / (half + 1);
        const int belly = crest - 46 + d * d / 6 + static_cast<int>(hashPoint(x / 2, 0, seed) % 4);
        const int bottom = std::min(belly, top(x) - 4);
        for (int y = bottom; y <= top(x); ++y)
            t.set(x, y, Material::Foliage);
        // Dangling roots under the thicket.
        if (hashPoint(x, 1, seed) % 7 == 0)
            for (int y = bottom - 6 - static_cast<int>(hashPoint(x, 2, seed) % 18); y < bottom; ++y)
                t.set(x, y, Material::Foliage);
    }
}

void tutorialBridge(const std::string& dir)
{
    Terrain t(1280, 768);
    t.columns(0, 299, 0, [](int x) { return rolling(x, 660, 60, 301); }, Material::Rock);
    t.rect(300, 0, 319, 639, Material::Rock);
    ground(t, 320, 639, 0, 599, 6);
    ground(t, 1000, 1279, 0, 485, 6);
    t.columns(1230, 1279, 486, [](int x) { return 560 + (x - 1230) / 2; }, Material::Rock);
    foliageIsland(t, 700, 790, 614, 664, 31);
    foliageIsland(t, 860, 940, 684, 726, 32);
    saveTerrain(t, dir + "/tutorial_bridge.png");
}

// "Mosh pit": two pits 80 pixels wide and 74 deep, walls of iron, floors
// walked on at y 288; the rims and the central plateau are walked on at y 362.
// Three bridges zigzagging from wall to wall climb out.
// The image is symmetric under x -> 1024 - x, matching the map's negated
// partner coordinates.
void tutorialPit(const std::string& dir)
{
    Terrain t(1024, 768);
    auto mirrored = [&](int x0, int y0, int x1, int y1, Material m) {
        t.rect(x0, y0, x1, y1, m);
        t.rect(1024 - x1, y0, 1024 - x0, y1, m);
    };
    mirrored(512, 0, 1023, 361, Material::Rock);
    mirrored(512, 354, 1023, 361, Material::Earth);
    mirrored(680, 281, 759, 361, Material::Air);
    mirrored(680, 281, 759, 287, Material::Earth);
    mirrored(664, 288, 679, 361, Material::Iron);
    mirrored(760, 288, 775, 361, Material::Iron);
    t.rect(0, 0, 0, 353, Material::Rock);
    t.rect(0, 354, 0, 361, Material::Earth);
    saveTerrain(t, dir + "/tutorial_pit.png");
}

}

void writeMaps(const std::string& dir)
{
    tutorialDigDown(dir);
    tutorialDigSideways(dir);
    tutorialBridge(dir);
    tutorialPit(dir);
}
