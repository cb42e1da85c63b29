/*
 * Tests ChunkedWorld, a terrain loaded from a map image into 256-pixel chunks, against explicit
 * numbers and against LiteralTerrain. LiteralTerrain is a slow reference that works out from the
 * whole change stream what each player sees, what all players agree on and what the display shows.
 * The ChunkedWorldTest fixture writes painted PNG maps into a temporary folder and builds worlds
 * without a renderer. ChunkedWorldDrawTest adds a software window and reads the drawn pixels back.
 * The stream tests drive a world frame by frame: every player makes the changes of its step, with
 * the local player delay steps ahead, and then frameAdvance runs once.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <gtest/gtest.h>
#include <xxhash.h>

#include "ChunkedWorld.h"
#include "ErrorOf.h"
#include "RecordingHasher.h"
#include "SoftwareRenderer.h"
#include "TempDir.h"

namespace {

using Painter = std::function<uint32_t(int row, int col)>;

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_DestroySurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Row 0 is the top of the image, and ChunkedWorld makes image row h - 1 world row 0. Painters that
// work in world rows therefore flip the row, as the seam tests do with imageHeight - 1 - row.
SurfacePtr makeSurface(int w, int h, const Painter& paint)
{
    SurfacePtr surface(SDL_CreateSurface(w, h, SDL_PIXELFORMAT_ARGB8888));
    for (int row = 0; row < h; ++row) {
        auto* pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + row * surface->pitch);
        for (int col = 0; col < w; ++col) {
            pixels[col] = paint(row, col);
        }
    }
    return surface;
}

uint32_t surfacePixel(SDL_Surface* surface, int row, int col)
{
    uint32_t value;
    std::memcpy(&value, static_cast<uint8_t*>(surface->pixels) + row * surface->pitch + col * 4, 4);
    return value;
}

// Alpha 0xFE marks diggable ground and 0xFF marks indestructible rock, as the first test checks;
// the colour bits let a test tell which pixel it read.
constexpr uint32_t solidColour = 0xFE112233;
constexpr uint32_t rockColour = 0xFF445566;

class ChunkedWorldTest : public ::testing::Test {
protected:
    MapInfo writeMap(const std::string& file, int w, int h, const Painter& paint)
    {
        SurfacePtr surface = makeSurface(w, h, paint);
        EXPECT_TRUE(IMG_SavePNG(surface.get(), (dir_.folder() + file).c_str())) << SDL_GetError();
        MapInfo map;
        map.imageFile = file;
        return map;
    }
    std::unique_ptr<ChunkedWorld> makeWorld(const MapInfo& map, int players = 1, int local = 0, int delay = 1)
    {
        return std::make_unique<ChunkedWorld>(nullptr, players, local, delay, map, dir_.folder());
    }
    // Returns what errorOf reports for building a world from map; tests compare it with "no error"
    // or with the expected message.
    std::string constructionError(const MapInfo& map, int delay = 1)
    {
        return errorOf([&] { makeWorld(map, 1, 0, delay); });
    }

    TempDir dir_;
};

// An image of 300 by 200 pixels rounds up to two chunk columns and one chunk row. The world is
// therefore 512 by 256, and everything past the image is empty padding.
TEST_F(ChunkedWorldTest, TilesImageBottomRowFirstIntoWholeChunks)
{
    // Solid top-left and indestructible bottom-right image corners.
    MapInfo map = writeMap("map.png", 300, 200, [](int row, int col) {
        if (row == 0 && col == 0)
            return solidColour;
        if (row == 199 && col == 299)
            return rockColour;
        return 0u;
    });
    auto world = makeWorld(map);
    EXPECT_EQ(world->cols(), 2);
    EXPECT_EQ(world->rows(), 1);
    EXPECT_EQ(world->width(), 512);
    EXPECT_EQ(world->height(), 256);

    // Image row 0 becomes world row 199, that is h - 1 - row, with x unchanged; the bottom-right
    // rock becomes world (299, 0).
    EXPECT_TRUE(world->isSolid(0, 0, 199));
    EXPECT_FALSE(world->isIndestructible(0, 199));
    EXPECT_FALSE(world->isSolid(0, 0, 0));
    EXPECT_TRUE(world->isSolid(0, 299, 0));
    EXPECT_TRUE(world->isIndestructible(299, 0));
    EXPECT_EQ(world->chunk(0, 1).synced().pixel(299 - 256, 0), rockColour);
    EXPECT_FALSE(world->isSolid(0, 400, 10));

    // Points outside the world count as solid and indestructible, including y 256, just above the
    // top chunk row.
    EXPECT_TRUE(world->isSolid(0, -1, 10));
    EXPECT_TRUE(world->isIndestructible(-1, 10));
    EXPECT_TRUE(world->isSolid(0, 10, 256));
    // wrapX wraps over the padded width 512, not the image width 300. So x -1 becomes 511, which
    // is empty padding, and 299 - 512 maps back to 299.
    map.wrapX = true;
    auto wrapped = makeWorld(map);
    EXPECT_FALSE(wrapped->isSolid(0, -1, 10));
    EXPECT_TRUE(wrapped->isSolid(0, 299 - 512, 0));
    EXPECT_TRUE(wrapped->isSolid(0, 10, 256));
}

TEST_F(ChunkedWorldTest, WrapPointWrapsOncePerAxis)
{
    MapInfo map = writeMap("map.png", 300, 200, [](int, int) { return 0u; });
    map.wrapX = true;
    auto world = makeWorld(map);
    struct Case {
        int x, y, wantX, wantY;
    };
    // wrapPoint adds or subtracts at most one width of 512. -600 + 512 = -88 stays outside, 1100 -
    // 512 = 588 stays beyond 511, and y is untouched.
    for (const Case& c : {Case{-1, 10, 511, 10}, Case{512, 10, 0, 10}, Case{-600, 10, -88, 10}, Case{1100, -5, 588, -5},
                          Case{511, 300, 511, 300}}) {
        int x = c.x, y = c.y;
        world->wrapPoint(x, y);
        EXPECT_EQ(x, c.wantX) << c.x;
        EXPECT_EQ(y, c.wantY) << c.y;
    }
    EXPECT_TRUE(world->isSolid(0, -600, 10));
    EXPECT_TRUE(world->isIndestructible(-600, 10));
}

// The world is 512 by 256. With wrapY, dy 245 is reduced against the width, min(245, 512 - 245) =
// 245, not against the height, which would give 11. With wrapX, dx 490 becomes 512 - 490 = 22.
TEST_F(ChunkedWorldTest, WrappedDistanceReducesVerticalDistanceAgainstWidth)
{
    MapInfo map = writeMap("map.png", 300, 200, [](int, int) { return 0u; });
    map.wrapY = true;
    auto wrapY = makeWorld(map);
    EXPECT_EQ(wrapY->wrappedDistanceSquared({0, 5}, {0, 250}), 245 * 245);
    EXPECT_EQ(wrapY->wrappedDistanceSquared({10, 0}, {500, 0}), 490 * 490);
    map.wrapY = false;
    map.wrapX = true;
    auto wrapX = makeWorld(map);
    EXPECT_EQ(wrapX->wrappedDistanceSquared({10, 5}, {500, 250}), 22 * 22 + 245 * 245);
    EXPECT_EQ(wrapX->wrappedDistanceSquared({500, 0}, {10, 3}), 22 * 22 + 9);
}

TEST_F(ChunkedWorldTest, ImageDigestCoversRowsTopDownThenSize)
{
    // A longer row stride whose padding must not be hashed.
    const int w = 3, h = 2, pitch = 20;
    std::vector<uint8_t> memory(pitch * h, 0xAB);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const uint32_t value = 0xFE000000u | (row << 16) | (col << 8) | 0x5A;
            std::memcpy(&memory[row * pitch + col * 4], &value, 4);
        }
    }
    SurfacePtr surface(SDL_CreateSurfaceFrom(w, h, SDL_PIXELFORMAT_ARGB8888, memory.data(), pitch));
    RecordingHasher recorder;
    // hashSurface feeds each pixel row from the top as 32-bit values and skips the padding at the
    // end of each row. It then feeds the width and the height as 32-bit values.
    hashSurface(surface.get(), recorder);

    // Pixel value 0xFE, row, col, 0x5A appears as bytes 5A, col, row, FE. The last eight bytes are
    // width 3 and height 2, and no 0xAB padding byte appears.
    const std::vector<uint8_t> expected = {0x5A, 0x00, 0x00, 0xFE, 0x5A, 0x01, 0x00, 0xFE, 0x5A, 0x02, 0x00,
                                           0xFE, 0x5A, 0x00, 0x01, 0xFE, 0x5A, 0x01, 0x01, 0xFE, 0x5A, 0x02,
                                           0x01, 0xFE, 3,    0,    0,    0,    2,    0,    0,    0};
    EXPECT_EQ(recorder.bytes(), expected);
}

TEST_F(ChunkedWorldTest, ExpectedDigestIsCheckedUnlessZero)
{
    auto paint = [](int row, int col) { return (row + col) % 3 == 0 ? solidColour : 0u; };
    MapInfo map = writeMap("cave.png", 5, 4, paint);
    SurfacePtr surface = makeSurface(5, 4, paint);
    RecordingHasher recorder;
    hashSurface(surface.get(), recorder);
    // The digest is XXH3_64bits of the bytes that hashSurface gives for the painted image, and the
    // world accepts it. Zero switches the check off, and any other value gives the mismatch error
    // naming the file.
    const uint64_t digest = XXH3_64bits(recorder.bytes().data(), recorder.bytes().size());

    map.expectedImageDigest = digest;
    EXPECT_EQ(constructionError(map), "no error");
    map.expectedImageDigest = 0;
    EXPECT_EQ(constructionError(map), "no error");
    map.expectedImageDigest = digest ^ 0xFF00;
    EXPECT_EQ(constructionError(map), "Image checksum does not match, for 'cave.png'");
}

TEST_F(ChunkedWorldTest, RefusesMissingImageAndMissingDelay)
{
    MapInfo missing;
    missing.imageFile = "missing.png";
    // rfind at position 0 matches only a prefix, so any text after it passes.
    EXPECT_EQ(constructionError(missing).rfind("Failed to load image 'missing.png': ", 0), 0u);

    MapInfo map = writeMap("map.png", 4, 4, [](int, int) { return 0u; });
    EXPECT_NE(constructionError(map, 0), "no error");
}

// Encodes row and column in the colour bits, so each output pixel names the source pixel it came
// from; alpha 0xFE keeps it ground.
uint32_t source(int row, int col)
{
    return 0xFE000000u | (row << 8) | col;
}

TEST(ChunkedWorldScaleMapImageTest, RepeatsThenMirrorsInOrder)
{
    struct Case {
        const char* name;
        int repeatX, repeatY;
        bool mirrorX, mirrorY;
        int w, h;
        std::function<uint32_t(int, int)> expected;
    };
    // Repeats are applied before mirrors. mirrorX adds the flipped copy on the right. mirrorY adds
    // it on top, so output rows 0 and 1 come from source rows 1 and 0. With repeatX 2 and mirrorX,
    // the width goes 3, 6, 12.
    const std::vector<Case> cases = {
        {"plain", 1, 1, false, false, 3, 2, [](int r, int c) { return source(r, c); }},
        {"repeat", 2, 3, false, false, 6, 6, [](int r, int c) { return source(r % 2, c % 3); }},
        {"mirrorX", 1, 1, true, false, 6, 2, [](int r, int c) { return source(r, c < 3 ? c : 5 - c); }},
        {"mirrorY", 1, 1, false, true, 3, 4, [](int r, int c) { return source(r < 2 ? 1 - r : r - 2, c); }},
        {"repeat then mirrorX", 2, 1, true, false, 12, 2,
         [](int r, int c) { return source(r, (c < 6 ? c : 11 - c) % 3); }},
    };
    SurfacePtr image = makeSurface(3, 2, source);
    for (const Case& c : cases) {
        MapInfo map;
        map.repeatX = c.repeatX;
        map.repeatY = c.repeatY;
        map.mirrorX = c.mirrorX;
        map.mirrorY = c.mirrorY;
        SurfacePtr tiled(scaleMapImage(image.get(), map));
        ASSERT_EQ(tiled->w, c.w) << c.name;
        ASSERT_EQ(tiled->h, c.h) << c.name;
        EXPECT_EQ(tiled->format, SDL_PIXELFORMAT_ARGB8888);
        for (int r = 0; r < c.h; ++r) {
            for (int col = 0; col < c.w; ++col) {
                EXPECT_EQ(surfacePixel(tiled.get(), r, col), c.expected(r, col)) << c.name << " " << r << "," << col;
            }
        }
    }
}

TEST(ChunkedWorldScaleMapImageTest, Rotate4TurnsSquareImageAboutCentre)
{
    const int n = 2;
    SurfacePtr image = makeSurface(n, n, source);
    MapInfo map;
    map.rotate4 = true;
    SurfacePtr tiled(scaleMapImage(image.get(), map));
    ASSERT_EQ(tiled->w, 2 * n);
    ASSERT_EQ(tiled->h, 2 * n);
    // The source stays in the bottom-left quadrant of the 2n square. Each further copy is the
    // previous one turned a quarter turn clockwise about the centre, (r, c) to (c, 2n - 1 - r).
    // For n = 2, source (0, 0) lands at (2, 0), (0, 1), (1, 3) and (3, 2).
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(surfacePixel(tiled.get(), n + i, j), source(i, j));
            EXPECT_EQ(surfacePixel(tiled.get(), j, n - 1 - i), source(i, j));
            EXPECT_EQ(surfacePixel(tiled.get(), n - 1 - i, 2 * n - 1 - j), source(i, j));
            EXPECT_EQ(surfacePixel(tiled.get(), 2 * n - 1 - j, n + i), source(i, j));
        }
    }
    SurfacePtr oblong = makeSurface(3, 2, source);
    EXPECT_THROW(SurfacePtr(scaleMapImage(oblong.get(), map)), std::runtime_error);
}

// The terrain of the rule as written: the map, every player's changes of steps up to
// s - delayFrames - 1 (all fills of a step before all its clears), then the player's own
// changes of the delayFrames steps before s.
struct StepChange {
    bool fill;
    int x, y;
};
using ChangeStream = std::vector<std::vector<std::vector<StepChange>>>;  // [player][step]

// Works out each answer again from the base colours and the whole change stream, without chunks or
// queues, for comparison with ChunkedWorld.
class LiteralTerrain {
public:
    LiteralTerrain(std::function<uint32_t(int, int)> base, const ChangeStream& changes, int delayFrames)
        : base_(std::move(base)), changes_(changes), delay_(delayFrames)
    {
    }

    // For delay 2 and step 5, the player sees every player's steps 0 to 2 and its own steps 3 and
    // 4, but nothing of step 5 itself.
    bool solidSeenBy(int player, int step, int x, int y) const
    {
        bool solid = isSolidPixel(base_(x, y));
        if (isIndestructiblePixel(base_(x, y))) {
            return solid;
        }
        for (int t = 0; t <= step - delay_ - 1; ++t) {
            solid = applyStep(solid, t, x, y, -1);
        }
        for (int t = std::max(0, step - delay_); t <= step - 1; ++t) {
            solid = applyStep(solid, t, x, y, player);
        }
        return solid;
    }
    // Gives the pixel that all players agree on after steps 0 to lastStep; a negative lastStep
    // gives the base colour.
    uint32_t agreedPixel(int lastStep, int x, int y) const
    {
        uint32_t pixel = base_(x, y);
        if (isIndestructiblePixel(pixel)) {
            return pixel;
        }
        for (int t = 0; t <= lastStep; ++t) {
            bool filled = false, cleared = false;
            for (const auto& steps : changes_) {
                for (const StepChange& c : steps[t]) {
                    if (c.x == x && c.y == y)
                        (c.fill ? filled : cleared) = true;
                }
            }
            if (filled)
                pixel = filledPixel;
            // Checked after the fill, so a clear wins within one step, matching fills of a step
            // coming before its clears.
            if (cleared)
                pixel = clearedPixel;
        }
        return pixel;
    }

    // What the display shows while the local player runs `step`, with `made` of that
    // step's changes made so far: the agreed terrain of steps up to step - 2 * delay - 1,
    // over which the local player's changes of the steps since then are pending: any
    // pending fill shows translucent white (fainter when the newest change is a clear),
    // else a pending clear shows the terrain translucent.
    uint32_t displayedPixel(int local, int step, size_t made, int x, int y) const
    {
        // For delay 1 and step 3, the settled terrain takes everybody's step 0, and the local
        // player's steps 1 to 3 count as pending.
        const uint32_t settled = agreedPixel(step - 2 * delay_ - 1, x, y);
        if (isIndestructiblePixel(settled))
            return settled;
        bool anyFill = false, lastWasClear = false;
        for (int t = std::max(0, step - 2 * delay_); t <= step; ++t) {
            bool filled = false, cleared = false;
            const auto& changes = changes_[local][t];
            for (size_t i = 0; i < changes.size() && (t < step || i < made); ++i) {
                if (changes[i].x == x && changes[i].y == y)
                    (changes[i].fill ? filled : cleared) = true;
            }
            // A fill resets lastWasClear, but a clear in the same frame sets it again whatever
            // their order. So a fill and a clear together show the fainter white.
            if (filled) {
                anyFill = true;
                lastWasClear = false;
            }
            if (cleared)
                lastWasClear = true;
        }
        if (anyFill)
            return lastWasClear ? 0x66FFFFFFu : 0x88FFFFFFu;
        if (lastWasClear && settled != 0)
            return (settled & 0xFFFFFFu) | 0x88000000u;
        return settled;
    }

private:
    // Applies one step of one player, or of everybody when player is -1.
    bool applyStep(bool solid, int step, int x, int y, int player) const
    {
        bool filled = false, cleared = false;
        for (int p = 0; p < static_cast<int>(changes_.size()); ++p) {
            if (player != -1 && p != player)
                continue;
            for (const StepChange& c : changes_[p][step]) {
                if (c.x == x && c.y == y)
                    (c.fill ? filled : cleared) = true;
            }
        }
        if (filled)
            solid = true;
        if (cleared)
            solid = false;
        return solid;
    }

    std::function<uint32_t(int, int)> base_;
    // Held by reference, so the stream must outlive the model; each test keeps both in one scope.
    const ChangeStream& changes_;
    int delay_;
};

// Changes cluster on a few pixels across the seam of two chunks so that they collide.
constexpr int areaLeft = 252, areaWidth = 8, areaHeight = 4;
// A 300-pixel-wide image gives two chunk columns, so x 252 to 259 cross the seam at 256.
constexpr int imageWidth = 300, imageHeight = 8;

uint32_t areaPattern(int x, int y)
{
    // At (253, 0), 7 * 253 = 1771 and 1771 % 5 = 1, which gives ground. At (252, 0) the remainder
    // is 4, which gives empty.
    switch ((x * 7 + y * 3) % 5) {
    case 1:
        return solidColour;
    case 2:
        return rockColour;
    default:
        return 0;
    }
}

// Gives each player 0 to 3 fills or clears per step, all inside the 8 by 4 area, so many players
// and steps hit the same pixels.
ChangeStream randomStream(int players, int steps, unsigned seed)
{
    std::mt19937 random(seed);
    ChangeStream stream(players, std::vector<std::vector<StepChange>>(steps));
    for (auto& playerSteps : stream) {
        for (auto& changes : playerSteps) {
            const int count = static_cast<int>(random() % 4);
            for (int i = 0; i < count; ++i) {
                // A braced list evaluates its elements left to right, so a given seed always
                // yields the same stream.
                changes.push_back({random() % 2 == 0, areaLeft + static_cast<int>(random() % areaWidth),
                                   static_cast<int>(random() % areaHeight)});
            }
        }
    }
    return stream;
}

TEST_F(ChunkedWorldTest, EveryPlayerSeesTheLiteralRuleAndEveryClientHashesTheSame)
{
    // Flipping the row makes world (x, y) equal areaPattern(x, y), which is the base colour the
    // model reads.
    MapInfo map = writeMap("seam.png", imageWidth, imageHeight,
                           [](int row, int col) { return areaPattern(col, imageHeight - 1 - row); });
    const int players = 3, frames = 24;
    for (int delay : {1, 2, 4}) {
        const ChangeStream stream = randomStream(players, frames, 1234u + delay);
        const LiteralTerrain literal(areaPattern, stream, delay);
        std::vector<std::vector<uint8_t>> hashes;
        for (int local = 0; local < players; ++local) {
            auto world = makeWorld(map, players, local, delay);
            for (int frame = 0; frame < frames; ++frame) {
                for (int p = 0; p < players; ++p) {
                    // The local player runs delay steps ahead of the others.
                    const int step = p == local ? frame : frame - delay;
                    if (step < 0)
                        continue;
                    auto probe = [&] {
                        for (int y = 0; y < areaHeight; ++y) {
                            for (int x = areaLeft; x < areaLeft + areaWidth; ++x) {
                                // ASSERT_EQ returns only from the lambda, so the first mismatch
                                // ends that probe while the test goes on.
                                ASSERT_EQ(world->isSolid(p, x, y), literal.solidSeenBy(p, step, x, y))
                                    << "delay " << delay << " local " << local << " player " << p << " step " << step
                                    << " at " << x << "," << y;
                            }
                        }
                    };
                    probe();
                    for (const StepChange& c : stream[p][step]) {
                        c.fill ? world->fill(p, c.x, c.y) : world->clear(p, c.x, c.y);
                    }
                    probe();  // changes of this step stay unseen during it
                }
                world->frameAdvance();
            }
            // After frames advances, the other players have run up to step frames - 1 - delay; for
            // 24 frames and delay 2, that is step 21.
            const int agreedStep = frames - 1 - delay;
            for (int y = 0; y < areaHeight; ++y) {
                for (int x = areaLeft; x < areaLeft + areaWidth; ++x) {
                    ASSERT_EQ(world->chunk(0, x >> 8).synced().pixel(x, y), literal.agreedPixel(agreedStep, x, y))
                        << "delay " << delay << " local " << local << " at " << x << "," << y;
                }
            }
            RecordingHasher hasher;
            world->hash(hasher);
            hashes.push_back(hasher.bytes());
        }
        // Equal hashes show that the synced terrain does not depend on which player is local.
        for (int local = 1; local < players; ++local) {
            EXPECT_TRUE(hashes[local] == hashes[0]) << "delay " << delay << " local " << local;
        }
    }
}

TEST_F(ChunkedWorldTest, DisplayShowsTheLocalPlayersPendingChangesOverTheSettledTerrain)
{
    MapInfo map = writeMap("seam.png", imageWidth, imageHeight,
                           [](int row, int col) { return areaPattern(col, imageHeight - 1 - row); });
    const int players = 3, frames = 40;
    for (int delay : {1, 2, 5}) {
        // Dense changes, so that pixels keep changes pending over many frames.
        ChangeStream stream = randomStream(players, frames, 99u + delay);
        const ChangeStream extra = randomStream(players, frames, 7u * delay);
        for (int p = 0; p < players; ++p)
            for (int t = 0; t < frames; ++t)
                stream[p][t].insert(stream[p][t].end(), extra[p][t].begin(), extra[p][t].end());
        const LiteralTerrain literal(areaPattern, stream, delay);
        for (int local = 0; local < players; ++local) {
            auto world = makeWorld(map, players, local, delay);
            auto probe = [&](int frame, size_t made) {
                for (int y = 0; y < areaHeight; ++y) {
                    for (int x = areaLeft; x < areaLeft + areaWidth; ++x) {
                        ASSERT_EQ(world->chunk(0, x >> 8).display().pixel(x, y),
                                  literal.displayedPixel(local, frame, made, x, y))
                            << "delay " << delay << " local " << local << " frame " << frame << " after " << made
                            << " changes at " << x << "," << y;
                    }
                }
            };
            for (int frame = 0; frame < frames; ++frame) {
                for (int p = 0; p < players; ++p) {
                    const int step = p == local ? frame : frame - delay;
                    if (step < 0)
                        continue;
                    for (size_t i = 0; i < stream[p][step].size(); ++i) {
                        const StepChange& c = stream[p][step][i];
                        c.fill ? world->fill(p, c.x, c.y) : world->clear(p, c.x, c.y);
                        // Probes after each local change with made = i + 1, so every single
                        // pending change must show at once.
                        if (p == local)
                            probe(frame, i + 1);
                    }
                }
                // After every player's changes of the frame, the display still matches, so other
                // players' changes do not show.
                probe(frame, stream[local][frame].size());
                world->frameAdvance();
                if (frame + 1 < frames)
                    probe(frame + 1, 0);
            }
        }
    }
}

TEST_F(ChunkedWorldTest, OwnChangesShowAtOnceOthersOnlyOnceSettled)
{
    // Delay 1, local player 0: at world frame W player 0 runs step W, player 1 step W - 1.
    MapInfo map = writeMap("map.png", 16, 16, [](int, int) { return 0u; });
    auto world = makeWorld(map, 2, 0, 1);
    const ChunkWithChangeQueues& chunk = world->chunk(0, 0);

    world->fill(0, 5, 5);  // frame 0, step 0 of player 0
    EXPECT_FALSE(world->isSolid(0, 5, 5));
    // The world does not see the fill yet, but the display shows it as a pending fill in
    // translucent white.
    EXPECT_EQ(chunk.display().pixel(5, 5), 0x88FFFFFFu);
    world->frameAdvance();
    EXPECT_TRUE(world->isSolid(0, 5, 5));  // its next step
    EXPECT_FALSE(world->isSolid(1, 5, 5));
    EXPECT_EQ(chunk.synced().pixel(5, 5), 0u);
    world->frameAdvance();
    EXPECT_EQ(chunk.synced().pixel(5, 5), filledPixel);  // agreed once frame F + 1 ends
    EXPECT_FALSE(world->isSolid(1, 5, 5));
    // Synced already holds the fill, but the display settles only up to step frame - 2 * delay -
    // 1, here -1, so the fill still shows as pending.
    EXPECT_EQ(chunk.display().pixel(5, 5), 0x88FFFFFFu);
    world->frameAdvance();
    EXPECT_TRUE(world->isSolid(1, 5, 5));  // player 1's step 2: delayFrames + 1 steps later
    // At frame 3 the settled terrain reaches step 0, so the display shows the fill as terrain.
    EXPECT_EQ(chunk.display().pixel(5, 5), filledPixel);

    world->clear(1, 5, 5);  // frame 3, step 2 of player 1
    // Player 1 is not local, so its clear does not show as pending.
    EXPECT_EQ(chunk.display().pixel(5, 5), filledPixel);
    world->frameAdvance();
    EXPECT_EQ(chunk.synced().pixel(5, 5), 0u);  // agreed once its own frame ends
    EXPECT_FALSE(world->isSolid(0, 5, 5));      // step 4 sees every step up to 2
    EXPECT_FALSE(world->isSolid(1, 5, 5));
    // At frame 4 the display settles only up to step 1, and the clear belongs to step 2. At frame
    // 5, step 2 is settled and the pixel shows 0.
    EXPECT_EQ(chunk.display().pixel(5, 5), filledPixel);
    world->frameAdvance();
    EXPECT_EQ(chunk.display().pixel(5, 5), 0u);
}

TEST_F(ChunkedWorldTest, IndestructibleAndOutsidePixelsIgnoreChanges)
{
    MapInfo map = writeMap("map.png", 4, 4, [](int row, int) { return row == 3 ? rockColour : 0u; });
    auto world = makeWorld(map);
    world->clear(0, 1, 0);
    world->fill(0, -1, 0);
    world->fill(0, 1, 300);
    for (int i = 0; i < 3; ++i)
        world->frameAdvance();
    EXPECT_TRUE(world->isSolid(0, 1, 0));
    EXPECT_EQ(world->chunk(0, 0).synced().pixel(1, 0), rockColour);
    EXPECT_FALSE(world->isSolid(0, 1, 1));
}

TEST_F(ChunkedWorldTest, HashFeedsSyncedChunksRowByRowLittleEndian)
{
    // A 300 by 300 image gives two chunks by two.
    MapInfo map = writeMap("map.png", 300, 300, [](int row, int col) {
        if (row == 299 && col == 0)
            return 0xFE123456u;  // world (0, 0)
        if (row == 299 && col == 256)
            return 0xFF654321u;  // world (256, 0)
        if (row == 0 && col == 0)
            return 0xFEABCDEFu;  // world (0, 299)
        return 0u;
    });
    auto world = makeWorld(map);
    world->fill(0, 1, 0);
    world->frameAdvance();
    world->frameAdvance();
    RecordingHasher hasher;
    world->hash(hasher);
    const auto& bytes = hasher.bytes();
    // Each chunk is 256 * 256 pixels of 4 bytes. The stream holds exactly four chunks, with no
    // width or height after them.
    const size_t chunkBytes = 65536 * 4;
    ASSERT_EQ(bytes.size(), 4 * chunkBytes);
    auto at = [&](size_t offset) { return std::vector<uint8_t>(bytes.begin() + offset, bytes.begin() + offset + 4); };
    // Chunks come bottom row first, left to right, each from its own row 0 upward, with every
    // pixel little-endian. World (1, 0) holds the fill as 0xFEFFFFFF after two advances.
    EXPECT_EQ(at(0), (std::vector<uint8_t>{0x56, 0x34, 0x12, 0xFE}));
    EXPECT_EQ(at(4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(at(chunkBytes), (std::vector<uint8_t>{0x21, 0x43, 0x65, 0xFF}));
    // World (0, 299) is in the third chunk, at row 299 - 256 = 43.
    EXPECT_EQ(at(2 * chunkBytes + (43 * 256) * 4), (std::vector<uint8_t>{0xEF, 0xCD, 0xAB, 0xFE}));
}

// Draws into a software renderer and reads the window back.
class ChunkedWorldDrawTest : public ChunkedWorldTest {
protected:
    // Clears to opaque black so that empty terrain reads 0xFF000000; forcing alpha to 0xFF ignores
    // the alpha of the target.
    uint32_t drawAndRead(const ChunkedWorld& world, const Camera& camera, int x, int y)
    {
        SDL_SetRenderDrawColor(window_.renderer(), 0, 0, 0, 255);
        SDL_RenderClear(window_.renderer());
        world.draw(camera, 1024, 512);
        return window_.pixel(x, y) | 0xFF000000u;
    }
    std::unique_ptr<ChunkedWorld> drawnWorld(const MapInfo& map, int delay = 1)
    {
        // Worlds made here are locals of the test body, so they and their textures are destroyed
        // before window_.
        return std::make_unique<ChunkedWorld>(window_.renderer(), 1, 0, delay, map, dir_.folder());
    }

    SoftwareRenderer window_{1024, 512};
};

TEST_F(ChunkedWorldDrawTest, ZoomScalesChunksToSquaresOfTheirSize)
{
    MapInfo map = writeMap("map.png", 512, 256, [](int, int col) { return col < 256 ? 0xFFFF0000u : 0u; });
    auto world = drawnWorld(map);
    const Camera camera{0.0f, 0.0f, 2.0f};
    // At zoom 2, each 256-pixel chunk covers 512 window pixels. The red chunk fills window columns
    // 0 to 511 over all rows, and column 514 falls in the empty chunk.
    EXPECT_EQ(drawAndRead(*world, camera, 100, 300), 0xFFFF0000u);
    EXPECT_EQ(drawAndRead(*world, camera, 510, 0), 0xFFFF0000u);
    EXPECT_EQ(drawAndRead(*world, camera, 514, 300), 0xFF000000u);
}

TEST_F(ChunkedWorldDrawTest, ViewWrapRepeatsLastColumnLeftOfTheWorld)
{
    // A red block at world x 260..263, y 4..7, in the second chunk column.
    MapInfo map = writeMap("map.png", 512, 256, [](int row, int col) {
        const int y = 255 - row;
        return col >= 260 && col < 264 && y >= 4 && y < 8 ? 0xFFFF0000u : 0u;
    });
    // Window x is world x minus the camera's -300. viewWrapX draws the last chunk column again,
    // one world width (512) to the left.
    const Camera camera{-300.0f, 0.0f, 1.0f};
    // World (261, 5) lands at window x 561 in place and at 561 - 512 = 49 in the copy,
    // window row 511 - 256 + (255 - 5).
    const int windowY = 505;
    auto plain = drawnWorld(map);
    EXPECT_EQ(drawAndRead(*plain, camera, 561, windowY), 0xFFFF0000u);
    EXPECT_EQ(drawAndRead(*plain, camera, 49, windowY), 0xFF000000u);
    map.viewWrapX = true;
    auto wrapped = drawnWorld(map);
    EXPECT_EQ(drawAndRead(*wrapped, camera, 561, windowY), 0xFFFF0000u);
    EXPECT_EQ(drawAndRead(*wrapped, camera, 49, windowY), 0xFFFF0000u);
}

TEST_F(ChunkedWorldDrawTest, ChangedChunksAreUploadedAgain)
{
    MapInfo map = writeMap("map.png", 256, 256, [](int, int) { return 0u; });
    auto world = drawnWorld(map);
    const Camera camera{0.0f, 0.0f, 1.0f};
    // The chunk's top edge is window row 511 - 256; world row 10 is 255 - 10 rows below.
    const int windowY = 511 - 256 + (255 - 10);
    EXPECT_EQ(drawAndRead(*world, camera, 10, windowY), 0xFF000000u);
    world->fill(0, 10, 10);
    const uint32_t pending = drawAndRead(*world, camera, 10, windowY);
    // Translucent white at 0x88 over black gives about 0x88 in blue; the margin of 2 allows for
    // rounding in blending.
    EXPECT_NEAR(static_cast<int>(pending & 0xFF), 0x88, 2);
    for (int i = 0; i < 3; ++i)
        world->frameAdvance();
    // After three advances the fill is terrain at 0xFEFFFFFF, and the redrawn pixel shows about
    // 0xFE, so the chunk was uploaded again.
    EXPECT_NEAR(static_cast<int>(drawAndRead(*world, camera, 10, windowY) & 0xFF), 0xFE, 2);
}

}  // namespace
