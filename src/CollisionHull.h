#pragma once

#include "CollisionBitmap.h"

class ChunkedWorld;

// The collision bitmaps of a game whose bodies move through a world's solid pixels: the
// terrain and the hull, the pixels within a radius of it, where a body's centre cannot go.
struct CollisionHull {
    CollisionBitmap terrain;
    CollisionBitmap hull;
};

// The pixels solid in the player's view of the world, and those expanded by the radius.
// The expansion is the slow step of a game's start: it is timed on the monotonic clock and
// written to the standard output as "expandByRadius took <seconds> seconds".
CollisionHull buildCollisionHull(const ChunkedWorld& world, int player, int radius);
