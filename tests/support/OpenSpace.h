#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ChunkedWorld.h"
#include "MapInfo.h"

// A map's spawn point or exit in world pixels: negative coordinates count from the far
// edge, as the games resolve them.
inline MapPoint resolvedOn(const ChunkedWorld& world, MapPoint point)
{
    if (point.x < 0)
        point.x += world.width() - 1;
    if (point.y < 0)
        point.y += world.height() - 1;
    return point;
}

// The solid pixels, as the first player sees them, within `radius` pixels of `centre`.
inline int solidPixelsWithin(const ChunkedWorld& world, MapPoint centre, int radius)
{
    int solid = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius && world.isSolid(0, centre.x + dx, centre.y + dy))
                ++solid;
    return solid;
}

// The least distance, squared, between two of the map's spawn points in the world.
inline int64_t closestSpawnsDistanceSquared(const ChunkedWorld& world, const std::vector<MapPoint>& spawnPoints)
{
    int64_t closest = INT64_MAX;
    for (size_t i = 0; i < spawnPoints.size(); ++i)
        for (size_t j = i + 1; j < spawnPoints.size(); ++j) {
            const MapPoint a = resolvedOn(world, spawnPoints[i]);
            const MapPoint b = resolvedOn(world, spawnPoints[j]);
            const int64_t dx = a.x - b.x, dy = a.y - b.y;
            closest = std::min(closest, dx * dx + dy * dy);
        }
    return closest;
}
