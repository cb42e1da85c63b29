#pragma once

#include <cstdint>
#include <optional>

#include "CollisionBitmap.h"

// Where the move from a to b first enters the square of the given centre and half size
// (|x - centre.x| <= half and |y - centre.y| <= half): a itself when it lies inside, else
// the first crossing of a side, or nothing when the move does not reach the square. A
// move that ends exactly on a side enters at its end. Exact 64-bit integer tests; only
// the fraction of the move is taken in double precision.
std::optional<FixedVector> segmentEntersSquare(FixedVector a, FixedVector b, FixedVector centre, int32_t half);
