#include "CollisionHull.h"

#include <string>

#include <gtest/gtest.h>

#include "TerrainFixtures.h"

namespace {

// Whether the bitmap holds exactly the pixels of the world that the predicate picks.
template <typename Solid>
::testing::AssertionResult holdsExactly(const CollisionBitmap& bitmap, const ChunkedWorld& world, Solid solid)
{
    if (bitmap.width() != world.width() || bitmap.height() != world.height())
        return ::testing::AssertionFailure() << "size " << bitmap.width() << " x " << bitmap.height();
    for (int y = 0; y < world.height(); ++y)
        for (int x = 0; x < world.width(); ++x)
            if (bitmap.isSolid(x, y) != solid(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

TEST(CollisionHull, IsThePlayersViewOfTheWorldAndItsExpansionByTheRadius)
{
    constexpr int radius = 3;
    TerrainFixture terrain({"#     ", "      ", "  @   "}, /*playerCount=*/2, /*localPlayer=*/0);
    ChunkedWorld& world = terrain.world();
    // The local player's own change shows in its view a frame later, before the other's.
    world.fill(0, 5, 1);
    world.frameAdvance();
    ASSERT_TRUE(world.isSolid(0, 5, 1));
    ASSERT_FALSE(world.isSolid(1, 5, 1));

    for (int player : {0, 1}) {
        SCOPED_TRACE(player);
        testing::internal::CaptureStdout();
        const CollisionHull built = buildCollisionHull(world, player, radius);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output.rfind("expandByRadius took ", 0), 0u) << output;
        EXPECT_EQ(output.find(" seconds\n"), output.size() - 9) << output;

        EXPECT_TRUE(holdsExactly(built.terrain, world, [&](int x, int y) { return world.isSolid(player, x, y); }));
        const CollisionBitmap expanded = built.terrain.expandByRadius(radius);
        EXPECT_TRUE(holdsExactly(built.hull, world, [&](int x, int y) { return expanded.isSolid(x, y); }));
        EXPECT_TRUE(built.terrain.isSolid(0, 2));
        EXPECT_TRUE(built.hull.isSolid(2 + radius, 0));
        // Beyond the radius of the rock, but within that of the local player's new pixel.
        EXPECT_EQ(built.hull.isSolid(2 + radius + 1, 0), player == 0);
    }
}

}  // namespace
