#include "snarvels/SegmentEntersSquare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct Side {
    // The move's component across the side, the distance from the start to the side on
    // that axis, and the start and move on the other axis.
    int64_t across;
    int64_t distance;
    int64_t otherStart;
    int64_t otherMove;
};

// The fraction of the move at which it crosses the side within the square's extent, if
// it does (0 <= fraction <= 1).
std::optional<double> crossing(const Side& side, int64_t half)
{
    const int64_t d = side.across;
    const int64_t num = side.distance;
    if (d == 0)
        return std::nullopt;
    if (num != 0 && (num > 0) != (d > 0))
        return std::nullopt;
    if (std::llabs(num) > std::llabs(d))
        return std::nullopt;
    // The other coordinate at the crossing, times d: within +-|d| * half.
    const int64_t other = d * side.otherStart + num * side.otherMove;
    if (std::llabs(other) > std::llabs(d) * half)
        return std::nullopt;
    return static_cast<double>(num) / static_cast<double>(d);
}

}  // namespace

std::optional<FixedVector> segmentEntersSquare(FixedVector a, FixedVector b, FixedVector centre, int32_t half)
{
    const int64_t rx = int64_t{a.x} - centre.x;
    const int64_t ry = int64_t{a.y} - centre.y;
    if (std::llabs(rx) <= half && std::llabs(ry) <= half)
        return a;
    const int64_t dx = int64_t{b.x} - a.x;
    const int64_t dy = int64_t{b.y} - a.y;
    const Side sides[] = {
        {dx, -half - rx, ry, dy},
        {dx, half - rx, ry, dy},
        {dy, -half - ry, rx, dx},
        {dy, half - ry, rx, dx},
    };
    double t = 2.0;
    for (const Side& side : sides) {
        if (std::optional<double> fraction = crossing(side, half))
            t = std::min(t, *fraction);
    }
    if (t > 1.0)
        return std::nullopt;
    return FixedVector{a.x + static_cast<int32_t>(std::trunc(static_cast<double>(dx) * t)),
                       a.y + static_cast<int32_t>(std::trunc(static_cast<double>(dy) * t))};
}
