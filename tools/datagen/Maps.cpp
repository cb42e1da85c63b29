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
    t.columns(
        0, 1023, 0, [](int x) { return rolling(x, 419, 10, 101); }, Material::Rock);
    t.rect(0, 400, 1023, 419, Material::Rock);
    // The trough: floor slab y 388..399 (walked on at y 400), rock walls 20 high.
    t.rect(660, 388, 939, 440, Material::Air);
    t.rect(660, 388, 939, 399, Material::Earth);
    // The cave below, floor walked on at y 260, closed at both ends.
    t.rect(650, 260, 999, 387, Material::Air);
    // Soil pockets in the plateau, for looks.
    t.ellipse(300, 380, 120, 30, Material::Earth);
    t.ellipse(180, 300, 90, 24, Material::Earth);
    t.columns(
        0, 640, 420, [](int x) { return rolling(x, 420, 14, 102); }, Material::Earth);
    t.columns(
        960, 1023, 420, [](int x) { return rolling(x, 420, 14, 103); }, Material::Earth);
    saveTerrain(t, dir + "/tutorial_dig_down.png");
}

// Tutorial 2: the marchlings land on a ledge between a rock wall and a plug
// of soil. Through the plug a shaft drops into a corridor that runs back
// under the ledge to the exit at (780, 400).
void tutorialDigSideways(const std::string& dir)
{
    Terrain t(1024, 1024);
    t.rect(0, 0, 1023, 779, Material::Rock);
    t.columns(
        0, 639, 780, [](int x) { return rolling(x, 780, 24, 201); }, Material::Earth);
    // The ledge walked on at y 700, open to the sky.
    t.rect(640, 700, 899, 1023, Material::Air);
    t.rect(640, 690, 899, 699, Material::Earth);
    // The plug: 30 pixels of soil, rock above it.
    t.rect(900, 700, 929, 740, Material::Earth);
    // Shaft and corridor, walked on at y 385.
    t.rect(930, 385, 989, 779, Material::Air);
    t.rect(700, 385, 989, 440, Material::Air);
    t.columns(
        700, 989, 420, [](int x) { return 440 + valueNoise(x, 0, 16, 9) * 10 / 256; }, Material::Air);
    t.rect(700, 378, 989, 384, Material::Earth);
    saveTerrain(t, dir + "/tutorial_dig_sideways.png");
}

// Tutorial 3 (wraps vertically): a cliff walked on at y 600 ending at x 639,
// a chasm with two floating thickets, and the exit island walked on at y 486
// from x 1000. A chain of bridges from the cliff edge runs into each thicket's
// sloping flank; the marchling climbs over it and needs a new bridge from its
// far edge. A marchling that walks off the cliff falls through the bottom and
// in again at the top onto a rock shelf over the cliff (walked on at y 700 from
// x 550, a lip at its right end), which drops it back onto the cliff, where it
// can still be ordered. Lower thickets fill every other column of the chasm
// under the bridges' paths: one that falls short lands on them, and walking off
// their ends falls through the bottom onto the thicket or shelf above. The
// lowest one ends at the island's rock face, too high to climb, so no walk
// reaches the exit.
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
    t.columns(
        0, 299, 0, [](int x) { return rolling(x, 660, 60, 301); }, Material::Rock);
    t.rect(300, 0, 319, 639, Material::Rock);
    ground(t, 320, 639, 0, 599, 6);
    ground(t, 1000, 1279, 0, 485, 6);
    t.columns(
        1230, 1279, 486, [](int x) { return 560 + (x - 1230) / 2; }, Material::Rock);
    foliageIsland(t, 700, 790, 614, 664, 31);
    foliageIsland(t, 860, 940, 684, 726, 32);
    foliageIsland(t, 663, 699, 500, 520, 33);
    foliageIsland(t, 791, 859, 540, 575, 34);
    foliageIsland(t, 941, 999, 380, 420, 35);
    t.rect(550, 694, 662, 699, Material::Rock);
    t.rect(655, 700, 662, 707, Material::Rock);
    saveTerrain(t, dir + "/tutorial_bridge.png");
}

// "Mosh pit": two pits 80 pixels wide and 74 deep, walls of iron, floors
// walked on at y 288; the rims and the central plateau are walked on at y 362.
// Three bridges zigzagging from wall to wall climb out. The upper spawns
// (x 698 and 326) lie within reach of their exits' radius, so an iron shelf
// catches their marchlings above it (walked on at y 415) and a stop on its
// exit side turns them, so they drop into the pit on the far side.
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
    mirrored(690, 409, 714, 414, Material::Iron);
    mirrored(690, 415, 695, 426, Material::Iron);
    t.rect(0, 0, 0, 353, Material::Rock);
    t.rect(0, 354, 0, 361, Material::Earth);
    saveTerrain(t, dir + "/tutorial_pit.png");
}

// "Astral Steps" (co-op): a mountain climbed to the right, broken by three
// soil cliffs that need a dig-upwards order each (faces at x 260, 440 and
// 620, tops walked on at y 240, 380 and 456), then a chain of about six
// bridges started by a marchling turning at the world's right edge, rising to
// the left to the floating platform of the exit at (200, 638), walked on at
// y 618 from x 100 to 270.
void astralSteps(const std::string& dir)
{
    Terrain t(768, 768);
    ground(t, 0, 767, 0, 159, 6);
    // Cliff 1 and the slope above it.
    t.rect(260, 160, 767, 239, Material::Rock);
    t.rect(260, 160, 339, 239, Material::Earth);
    t.columns(
        340, 439, 240, [](int x) { return std::min(239 + (x - 339), 299); }, Material::Rock);
    // Cliff 2, a rise, and cliff 3.
    t.rect(440, 300, 767, 379, Material::Rock);
    t.rect(440, 300, 519, 379, Material::Earth);
    t.columns(
        540, 767, 380, [](int x) { return std::min(379 + std::max(0, x - 539), 419); }, Material::Rock);
    t.rect(620, 420, 767, 455, Material::Earth);
    t.rect(640, 420, 767, 449, Material::Rock);
    // Soil crust on every open rock top.
    for (int x = 0; x < 768; ++x)
        for (int y = 767; y > 0; --y)
            if (t.at(x, y) == Material::Rock) {
                if (!isSolid(t.at(x, y + 1)))
                    t.rect(x, y - 4, x, y, Material::Earth);
                break;
            }
    // The exit's platform and drifting rocks that are only scenery.
    t.ellipse(185, 600, 86, 18, Material::Rock);
    t.rect(100, 600, 270, 617, Material::Rock);
    t.rect(100, 612, 270, 617, Material::Earth);
    t.ellipse(60, 420, 26, 12, Material::Rock);
    t.ellipse(700, 680, 34, 14, Material::Rock);
    t.ellipse(420, 720, 20, 9, Material::Rock);
    saveTerrain(t, dir + "/coop.png");
}

// "Wrapped/Unwrapped Ledges": the left half of a world that the game doubles
// with its mirror image. Ledges walked on at y 960 (x 0..900), 720 (x 520 to
// the centre seam), 560 (x 0..360), 360 (x 150..650) and the floor at 140,
// where walls 16 pixels high at x 170..189 and 610..629 enclose the basin of
// the exit at (400, 159). Left alone, marchlings drain down the ledges onto
// the floor outside the basins; a bridge started from far enough takes them
// over a wall.
void ledges(const std::string& dir)
{
    Terrain t(1024, 1024);
    auto ledge = [&](int x0, int x1, int top, uint32_t seed) {
        t.columns(
            x0, x1, top - 14, [&](int x) { return top - 1 - valueNoise(x, 0, 32, seed) * 2 / 256; }, Material::Earth);
        t.columns(
            x0, x1, top - 26, [&](int x) { return top - 15 + valueNoise(x, 0, 10, seed + 1) * 8 / 256; },
            Material::Rock);
    };
    ledge(0, 900, 960, 401);
    ledge(520, 1023, 720, 402);
    ledge(0, 360, 560, 403);
    ledge(150, 650, 360, 404);
    ground(t, 0, 1023, 0, 139, 8);
    t.rect(170, 140, 189, 155, Material::Iron);
    t.rect(610, 140, 629, 155, Material::Iron);
    saveTerrain(t, dir + "/world.png");
}

// "Cauldrons": one of three copies placed side by side around a world that
// wraps both ways. A soil path walked on at y 480 runs round the whole world
// over the iron cauldron of each copy (walls x 270..285 and 397..412, floor
// walked on at y 180, exit (341, 208) inside). A hole dug in the path over a
// cauldron pours every passing marchling into it; marchlings falling
// elsewhere drop through the bottom and land on the path again.
void cauldrons(const std::string& dir)
{
    Terrain t(512, 768);
    t.columns(
        0, 511, 466, [](int x) { return 479 + (valueNoise(x, 0, 64, 501) * 3 / 256); }, Material::Earth);
    t.columns(
        0, 511, 462, [](int x) { return 465 - valueNoise(x, 0, 12, 502) * 4 / 256; }, Material::Earth);
    t.rect(120, 466, 210, 472, Material::Rock);
    t.rect(270, 160, 412, 179, Material::Iron);
    t.rect(270, 180, 285, 299, Material::Iron);
    t.rect(397, 180, 412, 299, Material::Iron);
    t.rect(262, 292, 293, 299, Material::Iron);
    t.rect(389, 292, 420, 299, Material::Iron);
    t.rect(300, 140, 382, 159, Material::Iron);
    saveTerrain(t, dir + "/world2.png");
}

// "The Empty Berth" of Skyvanes and Snarvels: the bottom-left quarter of a
// 2560 x 2560 world mirrored both ways, so that the four corners' spawns lie at
// least 1000 pixels apart and the unsteered snarvels, mirror images of each
// other, meet on the centre lines only after more than three seconds. A rock
// rim and rock islands, clear of the spawns at (400, 400) and (500, 500), the
// exits at (300, 300) and (700, 70), the diagonal on which the ships face each
// other, and the path a snarvel flies from (500, 500) along 22.5 degrees to the
// centre line (and its mirror image along 67.5 degrees).
void emptyBerth(const std::string& dir)
{
    Terrain t(1280, 1280);
    t.columns(
        0, 1279, 0, [](int x) { return 14 + valueNoise(x, 0, 40, 701) * 12 / 256; }, Material::Rock);
    for (int y = 0; y < 1280; ++y)
        for (int x = 0; x <= 14 + valueNoise(0, y, 40, 702) * 12 / 256; ++x)
            t.set(x, y, Material::Rock);
    // Near the spawns' corner.
    t.ellipse(170, 300, 46, 38, Material::Rock);
    t.ellipse(300, 160, 40, 48, Material::Rock);
    t.ellipse(110, 110, 50, 50, Material::Rock);
    t.ellipse(440, 120, 36, 28, Material::Rock);
    t.ellipse(120, 440, 30, 36, Material::Rock);
    t.disc(250, 420, 16, Material::Rock);
    t.disc(420, 250, 16, Material::Rock);
    // Under the shallow flight path and between it and the diagonal on which the ships
    // face each other; each rock again mirrored in that diagonal, beside the steep path.
    struct Rock {
        int x, y, rx, ry;
    };
    const Rock mirroredRocks[] = {
        {620, 260, 52, 40},  {840, 330, 44, 56},  {880, 110, 34, 34},  {1000, 470, 42, 42}, {700, 430, 18, 18},
        {1150, 250, 60, 46}, {1040, 110, 30, 30}, {1200, 540, 36, 36}, {990, 790, 30, 30},  {1200, 1010, 34, 34},
    };
    for (const Rock& rock : mirroredRocks) {
        t.ellipse(rock.x, rock.y, rock.rx, rock.ry, Material::Rock);
        t.ellipse(rock.y, rock.x, rock.ry, rock.rx, Material::Rock);
    }
    saveTerrain(t, dir + "/skyvanes.png");
}

}  // namespace

void writeMaps(const std::string& dir)
{
    tutorialDigDown(dir);
    tutorialDigSideways(dir);
    tutorialBridge(dir);
    tutorialPit(dir);
    astralSteps(dir);
    ledges(dir);
    cauldrons(dir);
    emptyBerth(dir);
}
