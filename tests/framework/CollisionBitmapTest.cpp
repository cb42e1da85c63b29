/*
 * Tests the collision grid and the fixed-point helpers around it. A CollisionBitmap is a grid of
 * solid pixels in which anything outside the grid counts as solid, and expandByRadius grows solid
 * pixels into discs. Positions and velocities are FixedVector values with 256 units per cell, so
 * {128, 128} is the centre of cell (0, 0). walkCells, surfaceNormal, reflectVelocity,
 * moveWithCollision and firstStepBlocked work on the grid, while isqrt64 and scaleToLength work on
 * vector lengths.
 */
#include "CollisionBitmap.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A bitmap whose pixel (x, y) is set where rows[height - 1 - y][x] is '#': rows read top down.
CollisionBitmap bitmapOf(const std::vector<std::string>& rows)
{
    const int height = static_cast<int>(rows.size());
    // Width comes from the first row, and an empty list gives a 0 by 0 bitmap. Every row must be
    // as long as the first.
    const int width = height == 0 ? 0 : static_cast<int>(rows[0].size());
    CollisionBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rows[static_cast<size_t>(height - 1 - y)][static_cast<size_t>(x)] == '#')
                bitmap.set(x, y);
    return bitmap;
}

std::vector<Cell> setPixels(const CollisionBitmap& bitmap)
{
    std::vector<Cell> cells;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.isSolid(x, y))
                cells.push_back({x, y});
    return cells;
}

FixedVector centreOf(int x, int y)
{
    return cellCentre({x, y});
}

TEST(CollisionBitmap, OutsideIsSolidAndSettingItDoesNothing)
{
    // Writes just past each edge are ignored, so only (69, 2) ends up set, while isSolid still
    // reports every outside cell as solid.
    CollisionBitmap bitmap(70, 3);
    bitmap.set(69, 2);
    bitmap.set(70, 0);
    bitmap.set(-1, 0);
    bitmap.set(0, 3);
    EXPECT_TRUE(bitmap.isSolid(69, 2));
    EXPECT_EQ(setPixels(bitmap).size(), 1u);
    for (Cell outside : {Cell{-1, 0}, Cell{70, 0}, Cell{0, -1}, Cell{0, 3}})
        EXPECT_TRUE(bitmap.isSolid(outside.x, outside.y));
}

TEST(CollisionBitmap, SinglePixelGrowsIntoDiscsOfTheRadius)
{
    CollisionBitmap dot(9, 9);
    dot.set(4, 4);
    struct Case {
        int radius;
        size_t count;
    };
    // The counts are the integer points with x² + y² ≤ r². For radius 2 that is 1 + 4 + 4 + 4 =
    // 13.
    for (Case c : {Case{0, 1}, Case{1, 5}, Case{2, 13}, Case{3, 29}}) {
        SCOPED_TRACE(c.radius);
        const CollisionBitmap grown = dot.expandByRadius(c.radius);
        const std::vector<Cell> cells = setPixels(grown);
        EXPECT_EQ(cells.size(), c.count);
        for (Cell cell : cells)
            EXPECT_LE((cell.x - 4) * (cell.x - 4) + (cell.y - 4) * (cell.y - 4), c.radius * c.radius);
    }
    // Solid outside does not grow inward: an empty bitmap stays empty even at radius 10.
    EXPECT_EQ(setPixels(CollisionBitmap(9, 9).expandByRadius(10)).size(), 0u);
}

// The exact rule, pixel by pixel: the squared distance to the nearest set pixel.
std::vector<int64_t> bruteForceDistances(const CollisionBitmap& bitmap)
{
    const std::vector<Cell> set = setPixels(bitmap);
    std::vector<int64_t> nearest;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            // With no set pixel the distance stays at the int64 maximum, which no radius reaches,
            // so nothing is expected to be set.
            int64_t best = std::numeric_limits<int64_t>::max();
            for (Cell s : set)
                best = std::min<int64_t>(best, int64_t{s.x - x} * (s.x - x) + int64_t{s.y - y} * (s.y - y));
            nearest.push_back(best);
        }
    }
    return nearest;
}

TEST(CollisionBitmap, ExpansionMatchesTheDistanceRuleOnEveryKindOfBitmap)
{
    std::mt19937 random(1234);
    struct Shape {
        const char* name;
        int width, height;
        // Percent of pixels set at random; -1: every pixel; -2: one pixel per corner and edge middle.
        int density;
    };
    const Shape shapes[] = {
        {"empty", 40, 30, 0},    {"full", 40, 30, -1},      {"border pixels", 66, 65, -2},
        {"one pixel", 1, 1, -1}, {"sparse", 130, 37, 1},    {"dense", 70, 66, 30},
        {"one row", 200, 1, 5},  {"one column", 1, 150, 5}, {"medium", 64, 64, 8},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        CollisionBitmap bitmap(shape.width, shape.height);
        const int w = shape.width - 1;
        const int h = shape.height - 1;
        for (int y = 0; y < shape.height; ++y) {
            for (int x = 0; x < shape.width; ++x) {
                const int draw = static_cast<int>(random() % 100);
                bool set = draw < shape.density || shape.density == -1;
                if (shape.density == -2)
                    set = (x == 0 || x == w || x == w / 2) && (y == 0 || y == h || y == h / 2);
                if (set)
                    bitmap.set(x, y);
            }
        }
        const std::vector<int64_t> nearest = bruteForceDistances(bitmap);
        for (int radius : {0, 1, 2, 10}) {
            SCOPED_TRACE(radius);
            const CollisionBitmap grown = bitmap.expandByRadius(radius);
            ASSERT_EQ(grown.width(), bitmap.width());
            ASSERT_EQ(grown.height(), bitmap.height());
            int wrong = 0;
            for (int y = 0; y < shape.height; ++y)
                for (int x = 0; x < shape.width; ++x)
                    wrong += grown.isSolid(x, y) !=
                        (nearest[static_cast<size_t>(y * shape.width + x)] <= int64_t{radius} * radius);
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(CollisionBitmap, WalksVisitTheCellsOfTheSegmentInOrder)
{
    struct Case {
        const char* name;
        FixedVector from, to;
        std::vector<Cell> cells;
    };
    // The cell is floor(coordinate / 256), so -300 lies in cell -2 and 256 is already in cell 1. A
    // segment through a corner with x and y moving the same way steps diagonally; with them moving
    // opposite ways it passes through cell (1, 1). Rising one cell in three from {128, 128}, the
    // line meets the corner at x = 512 exactly. Ending 28 units lower, it crosses x = 512 below
    // the corner and adds cell (2, 0).
    const Case cases[] = {
        {"within one cell", {10, 10}, {200, 250}, {{0, 0}}},
        {"along x", {128, 128}, {700, 128}, {{0, 0}, {1, 0}, {2, 0}}},
        {"backwards across zero", {128, 128}, {-300, 128}, {{0, 0}, {-1, 0}, {-2, 0}}},
        {"through the corner up", centreOf(0, 0), centreOf(1, 1), {{0, 0}, {1, 1}}},
        {"through the corner down", centreOf(0, 0), centreOf(-1, -1), {{0, 0}, {-1, -1}}},
        {"through the corner right and down", centreOf(0, 1), centreOf(1, 0), {{0, 1}, {1, 1}, {1, 0}}},
        {"through the corner left and up", centreOf(1, 0), centreOf(0, 1), {{1, 0}, {1, 1}, {0, 1}}},
        {"shallow, through a corner", {128, 128}, {128 + 3 * 256, 128 + 256}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"shallow", {128, 128}, {128 + 3 * 256, 100 + 256}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}}},
        {"from a border leftwards", {256, 100}, {255, 100}, {{1, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Cell> visited;
        walkCells(c.from, c.to, [&](Cell cell) {
            visited.push_back(cell);
            return false;
        });
        EXPECT_EQ(visited, c.cells);
    }
    std::vector<Cell> visited;
    walkCells({128, 128}, {2000, 128}, [&](Cell cell) {
        visited.push_back(cell);
        // Returning true stops the walk right after that cell, so the far end is never reached.
        return visited.size() == 2;
    });
    EXPECT_EQ(visited, (std::vector<Cell>{{0, 0}, {1, 0}}));
}

// Columns 2 to 19 of a 20 x 20 bitmap solid: a wall to the right.
CollisionBitmap wallToTheRight()
{
    CollisionBitmap bitmap(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 2; x < 20; ++x)
            bitmap.set(x, y);
    return bitmap;
}

TEST(CollisionBitmap, NormalsPointAwayFromSolidNeighbours)
{
    // {0, -256} is the fallback. It comes back both when nothing around the cell is solid and when
    // solid cells surround it on every side.
    EXPECT_EQ(surfaceNormal(CollisionBitmap(20, 20), {5, 5}), (FixedVector{0, -256}));
    EXPECT_EQ(surfaceNormal(wallToTheRight(), {2, 5}), (FixedVector{-1024, 0}));
    // The corner of the bitmap: the outside counts as solid.
    EXPECT_EQ(surfaceNormal(CollisionBitmap(20, 20), {0, 0}), (FixedVector{768, 768}));
    // Solid all around: no direction.
    EXPECT_EQ(surfaceNormal(bitmapOf({"###", "###", "###"}), {1, 1}), (FixedVector{0, -256}));
}

TEST(CollisionBitmap, ReflectionScalesTheIncomingPartByTheBounce)
{
    struct Case {
        FixedVector velocity, normal;
        int32_t bounce;
        bool changed;
        FixedVector after;
    };
    // Bounce is out of 256. At 256 the incoming x part flips in full and at 0 it is removed. At
    // 200, 512 becomes -512 * 200 / 256 = -400, while the y part along the surface stays. The
    // normal need not be unit length, and the return value says whether the velocity changed.
    const Case cases[] = {
        {{512, 0}, {-1024, 0}, 256, true, {-512, 0}},
        {{512, 0}, {-1024, 0}, 0, true, {0, 0}},
        {{512, 100}, {-1024, 0}, 200, true, {-400, 100}},
        {{-512, 0}, {-1024, 0}, 256, false, {-512, 0}},  // moving away
        {{0, 300}, {-1024, 0}, 256, false, {0, 300}},    // along the surface
        {{1, 0}, {-1024, 0}, 0, false, {1, 0}},          // the change rounds to nothing
        {{5, 5}, {0, 0}, 256, false, {5, 5}},
        {{300, -300}, {-768, 256}, 200, true, {-339, -87}},
    };
    for (const Case& c : cases) {
        FixedVector velocity = c.velocity;
        EXPECT_EQ(reflectVelocity(velocity, c.normal, c.bounce), c.changed);
        EXPECT_EQ(velocity, c.after);
    }
}

TEST(CollisionBitmap, MovesStopAtTheLastFreeCellAndBounce)
{
    struct Case {
        const char* name;
        CollisionBitmap bitmap;
        FixedVector position, velocity;
        int32_t bounce;
        bool hit, stuck;
        FixedVector positionAfter, velocityAfter;
    };
    // From the centre of (0, 5), 512 units right would end in solid cell (2, 5), so the position
    // stops at the centre of the last free cell (1, 5) and the velocity flips. Starting inside
    // solid reports a hit but moves nothing.
    const Case cases[] = {
        {"free flight", CollisionBitmap(20, 20), {128, 128}, {300, 0}, 200, false, false, {428, 128}, {300, 0}},
        {"full reflection", wallToTheRight(), centreOf(0, 5), {512, 0}, 256, true, false, {384, 1408}, {-512, 0}},
        {"starting inside", wallToTheRight(), centreOf(3, 5), {-512, 0}, 256, true, false, centreOf(3, 5), {-512, 0}},
        // Too slow for the reflection to change anything: out along the normal instead.
        {"creeping into a wall", wallToTheRight(), {511, 1408}, {2, 0}, 200, true, false, centreOf(1, 5), {-1, 0}},
        {"touching a wall", wallToTheRight(), {511, 1408}, {1, 0}, 200, true, false, centreOf(1, 5), {0, 0}},
        // One free cell: no way out.
        {"pocket", bitmapOf({"###", "# #", "###"}), centreOf(1, 1), {512, 0}, 200, true, true, centreOf(1, 1), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedVector position = c.position;
        FixedVector velocity = c.velocity;
        // stuck starts true so that the cases expecting false, free flight included, show that the
        // function clears it.
        bool stuck = true;
        EXPECT_EQ(moveWithCollision(c.bitmap, position, velocity, c.bounce, &stuck), c.hit);
        EXPECT_EQ(stuck, c.stuck);
        EXPECT_EQ(position, c.positionAfter);
        EXPECT_EQ(velocity, c.velocityAfter);
    }
}

TEST(CollisionBitmap, FirstStepLooksOnlyAtTheNextCell)
{
    const CollisionBitmap wall = wallToTheRight();
    // From the centre of (1, 5), 300 units right crosses into solid (2, 5). From (0, 5) the first
    // cell entered is the free (1, 5), however far the move goes. 100 units from (1, 5) stays
    // inside that cell.
    EXPECT_TRUE(firstStepBlocked(wall, centreOf(1, 5), {300, 0}));
    EXPECT_FALSE(firstStepBlocked(wall, centreOf(0, 5), {5000, 0}));
    EXPECT_FALSE(firstStepBlocked(wall, centreOf(1, 5), {100, 0}));
}

TEST(CollisionBitmap, IntegerLengthsAreExact)
{
    struct Case {
        FixedVector v;
        int32_t length;
    };
    // Each result is the floor of the root of x² + y²: {1, 1} gives 1, and {65536, 65536} gives
    // 92681, the floor of 65536 times √2.
    const Case cases[] = {
        {{3, 4}, 5},
        {{1, 1}, 1},
        {{0, 0}, 0},
        {{-3, -4}, 5},
        {{65536, 65536}, 92681},
        {{2147483647, 0}, 2147483647},
        {{94906265, 94906265}, 134217727},
        // The largest sum: 2^63, whose root exceeds the 32-bit range and wraps.
        {{-2147483647 - 1, -2147483647 - 1}, static_cast<int32_t>(3037000499u)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isqrt64(c.v), c.length) << c.v.x << "," << c.v.y;

    std::mt19937 random(99);
    for (int i = 0; i < 10000; ++i) {
        const auto x = static_cast<int32_t>(random());
        const auto y = static_cast<int32_t>(random());
        // Each square fits in int64, but two of them together can reach 2^63, so the sum is taken
        // as uint64.
        const uint64_t sum = static_cast<uint64_t>(int64_t{x} * x) + static_cast<uint64_t>(int64_t{y} * y);
        // Reading the root back through uint32 undoes the wrap, so the bounds check holds even at
        // the largest sum.
        const auto root = static_cast<uint64_t>(static_cast<uint32_t>(isqrt64({x, y})));
        ASSERT_LE(root * root, sum);
        ASSERT_GT((root + 1) * (root + 1), sum);
    }
}

TEST(CollisionBitmap, ScalingToALengthTruncatesTowardsZero)
{
    // Each component is scaled by the integer length and truncated. {-1000, 1} has length 1000, so
    // its y part becomes 55 / 1000, which is 0. {1, 1} has integer length 1 and so gives {55, 55}.
    EXPECT_EQ(scaleToLength({3, 4}, 10), (FixedVector{6, 8}));
    EXPECT_EQ(scaleToLength({-3, 4}, 10), (FixedVector{-6, 8}));
    EXPECT_EQ(scaleToLength({0, 0}, 10), (FixedVector{0, 0}));
    EXPECT_EQ(scaleToLength({1, 1}, 55), (FixedVector{55, 55}));
    EXPECT_EQ(scaleToLength({-1000, 1}, 55), (FixedVector{-55, 0}));
}

}  // namespace
