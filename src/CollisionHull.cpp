/*
 * Copies the player's view of the world's solid pixels into a bitmap, then expands it by the
 * radius into the hull, timing only the expansion and printing how long it took.
 */
#include "CollisionHull.h"

#include <chrono>
#include <iostream>
#include <utility>

#include "ChunkedWorld.h"
#include "Clock.h"

CollisionHull buildCollisionHull(const ChunkedWorld& world, int player, int radius)
{
    CollisionBitmap terrain(world.width(), world.height());
    for (int y = 0; y < world.height(); ++y)
        for (int x = 0; x < world.width(); ++x)
            if (world.isSolid(player, x, y))
                terrain.set(x, y);
    const auto expansionStart = SteadyClock::instance().now();
    CollisionBitmap hull = terrain.expandByRadius(radius);
    const std::chrono::duration<double> expansionTime = SteadyClock::instance().now() - expansionStart;
    std::cout << "expandByRadius took " << expansionTime.count() << " seconds" << std::endl;
    // Terrain is moved only after the expansion above has finished reading it.
    return {std::move(terrain), std::move(hull)};
}
