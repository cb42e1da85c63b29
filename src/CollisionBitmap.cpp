/*
 * Provides fixed-point 2D arithmetic that wraps in two's complement instead of overflowing, a
 * one-bit-per-pixel solid map, and movement through it. expandByRadius grows the solid pixels into
 * discs of a given radius with an exact squared-distance transform. walkCells visits, in order,
 * the grid cells a segment crosses. moveWithCollision walks a move through the map, stops at the
 * first solid cell and backs up to the centre of the last free one. It then reflects the velocity,
 * or sends it out along a normal estimated from the neighbouring cells.
 */
#include "CollisionBitmap.h"

#include <algorithm>
#include <cmath>

#include "AssertCondition.h"

namespace {

// One bitmap pixel spans cellSize fixed-point units; cellOf finds a point's cell with a shift by
// 8, so the two must agree.
constexpr int32_t cellSize = unitsPerPixel;
// A step count that no walk reaches: the axis does not move.
constexpr int64_t neverReached = (int64_t{1} << 61) - 1;

// Adds through uint32_t so that overflow wraps modulo 2^32: INT32_MAX + 1 gives INT32_MIN.
int32_t wrappingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t wrappingNegate(int32_t a)
{
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// Returns -1, 0 or 1.
int sign(int64_t value)
{
    return (value > 0) - (value < 0);
}

bool isSolidCell(const CollisionBitmap& bitmap, Cell cell)
{
    return bitmap.isSolid(cell.x, cell.y);
}

}  // namespace

FixedVector operator+(FixedVector a, FixedVector b)
{
    return {wrappingAdd(a.x, b.x), wrappingAdd(a.y, b.y)};
}

FixedVector operator-(FixedVector a, FixedVector b)
{
    return {wrappingAdd(a.x, wrappingNegate(b.x)), wrappingAdd(a.y, wrappingNegate(b.y))};
}

FixedVector& operator+=(FixedVector& a, FixedVector b)
{
    a = a + b;
    return a;
}

Cell cellOf(FixedVector point)
{
    // An arithmetic shift rounds towards minus infinity.
    return {point.x >> 8, point.y >> 8};
}

FixedVector cellCentre(Cell cell)
{
    return {wrappingAdd(wrappingMultiply(cell.x, cellSize), cellSize / 2),
            wrappingAdd(wrappingMultiply(cell.y, cellSize), cellSize / 2)};
}

int64_t distanceSquared(FixedVector a, FixedVector b)
{
    const FixedVector d = a - b;
    return wrappingMultiply64(d.x, d.x) + wrappingMultiply64(d.y, d.y);
}

int32_t wrappingMultiply(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

int64_t wrappingMultiply64(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// wordsPerRow_ rounds up: width 65 needs 2 words, the second using only bit 0.
CollisionBitmap::CollisionBitmap(int width, int height)
    : width_(width), height_(height), wordsPerRow_((width + 63) / 64)
{
    BV_ASSERT(width >= 0 && height >= 0);
    words_.assign(static_cast<size_t>(height) * static_cast<size_t>(wordsPerRow_), 0);
}

// Anything outside the bitmap counts as solid, so walks and normals treat the border as a wall.
bool CollisionBitmap::isSolid(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return true;
    return isSetInside(x, y);
}

// Points outside are ignored; inside, bit x & 63 of word x >> 6 in row y is set.
void CollisionBitmap::set(int x, int y)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    words_[static_cast<size_t>(y) * wordsPerRow_ + static_cast<size_t>(x >> 6)] |= uint64_t{1} << (x & 63);
}

CollisionBitmap CollisionBitmap::expandByRadius(int radius) const
{
    BV_ASSERT(radius >= 0);
    CollisionBitmap result(width_, height_);
    if (width_ == 0 || height_ == 0)
        return result;
    const int64_t limit = int64_t{radius} * radius;
    // A pixel more than radius rows away from every set pixel of its column cannot be
    // within the radius of anything through that column, so such distances all count as
    // "no set pixel" (far): the result is exactly that of the full transform.
    const auto far = static_cast<int32_t>(std::min<int64_t>(int64_t{radius} + 1, int64_t{height_} + 1));
    const auto width = static_cast<size_t>(width_);

    // Rows to the nearest set pixel of the same column: downwards, then upwards.
    std::vector<int32_t> vertical(width * static_cast<size_t>(height_));
    // run holds, per column, the rows since the last set pixel met in the sweep's direction,
    // capped at far; a column with none so far holds far.
    std::vector<int32_t> run(width, far);
    for (int y = 0; y < height_; ++y) {
        int32_t* row = &vertical[static_cast<size_t>(y) * width];
        for (int x = 0; x < width_; ++x) {
            run[x] = isSetInside(x, y) ? 0 : std::min(run[x] + 1, far);
            row[x] = run[x];
        }
    }
    std::fill(run.begin(), run.end(), far);
    // The upward sweep keeps the smaller count, so each entry becomes the vertical distance to the
    // nearest set pixel of its column, or far.
    for (int y = height_ - 1; y >= 0; --y) {
        int32_t* row = &vertical[static_cast<size_t>(y) * width];
        for (int x = 0; x < width_; ++x) {
            run[x] = isSetInside(x, y) ? 0 : std::min(run[x] + 1, far);
            row[x] = std::min(row[x], run[x]);
        }
    }

    // Per row, the lower envelope of the parabolas D(q) + (x - q)^2 of the columns with a
    // near set pixel: positions and the first x each covers.
    std::vector<int32_t> positions(width);
    std::vector<int64_t> starts(width);
    for (int y = 0; y < height_; ++y) {
        const int32_t* row = &vertical[static_cast<size_t>(y) * width];
        // The squared distance from (x, y) through column q: row[q] squared plus the horizontal
        // part.
        auto valueAt = [row](int32_t q, int64_t x) {
            const int64_t d = int64_t{row[q]} * row[q];
            return d + (x - q) * (x - q);
        };
        int count = 0;
        for (int32_t q = 0; q < width_; ++q) {
            // Columns with no set pixel within reach add no parabola, which also keeps far values
            // out of the envelope.
            if (row[q] >= far)
                continue;
            // The newest envelope parabola is dropped while q is already lower at the x where it
            // begins, since it would then cover no x.
            while (count > 0 && valueAt(positions[count - 1], starts[count - 1]) > valueAt(q, starts[count - 1]))
                --count;
            // The first surviving parabola covers the row from x = 0, so starts[0] is 0 and the
            // lookup below never goes below index 0.
            if (count == 0) {
                positions[0] = q;
                starts[0] = 0;
                count = 1;
                continue;
            }
            const int32_t v = positions[count - 1];
            const int64_t dq = int64_t{row[q]} * row[q];
            const int64_t dv = int64_t{row[v]} * row[v];
            // One past the truncated crossing of the parabolas of v and q: v = 0 and q = 4, both
            // with distance 0, meet at (16 - 0) / 8 = 2, so q covers x from 3 and the tie at 2
            // stays with v.
            const int64_t s = ((int64_t{q} * q + dq) - (int64_t{v} * v + dv)) / (2 * (int64_t{q} - v)) + 1;
            // A crossing at or past the last column leaves q no pixel to cover, so it is not
            // added.
            if (s < width_) {
                positions[count] = q;
                starts[count] = s;
                ++count;
            }
        }
        int k = count - 1;
        // Walks x from the right, moving k back to the parabola whose range holds x; a row with no
        // parabola (count 0) sets nothing.
        for (int x = width_ - 1; x >= 0 && k >= 0; --x) {
            while (starts[k] > x)
                --k;
            // With radius 2 (limit 4), the pixel one across and one up (2) is set, the one two
            // across and one up (5) is not.
            if (valueAt(positions[k], x) <= limit)
                result.words_[static_cast<size_t>(y) * wordsPerRow_ + static_cast<size_t>(x >> 6)] |= uint64_t{1}
                    << (x & 63);
        }
    }
    return result;
}

void walkCells(FixedVector a, FixedVector b, const std::function<bool(Cell)>& stop)
{
    Cell current = cellOf(a);
    const Cell end = cellOf(b);
    // stop sees the start cell first; a segment that starts and ends in one cell visits nothing
    // else.
    if (stop(current) || current == end)
        return;

    const int64_t differenceX = int64_t{b.x} - a.x;
    const int64_t differenceY = int64_t{b.y} - a.y;
    const int sx = sign(differenceX);
    const int sy = sign(differenceY);
    // A zero difference becomes 1 so that the other axis's crossing times are not multiplied by 0.
    const int64_t dx = differenceX == 0 ? 1 : std::abs(differenceX);
    const int64_t dy = differenceY == 0 ? 1 : std::abs(differenceY);

    // A still axis keeps neverReached, so the moving axis is always earlier and the still one
    // never steps.
    int64_t tMaxX = neverReached;
    int64_t tDeltaX = neverReached;
    if (sx != 0) {
        const int64_t border = int64_t{current.x} * cellSize;
        // Each crossing distance is scaled by the other axis's length, so comparing tMaxX with
        // tMaxY compares fractions of the segment without division. Starting at x = 100 in cell 0
        // and moving right, the next border is cellSize - 100 units away.
        tMaxX = dy * (sx > 0 ? border + cellSize - a.x : a.x - border);
        tDeltaX = dy * cellSize;
    }
    int64_t tMaxY = neverReached;
    int64_t tDeltaY = neverReached;
    if (sy != 0) {
        const int64_t border = int64_t{current.y} * cellSize;
        tMaxY = dx * (sy > 0 ? border + cellSize - a.y : a.y - border);
        tDeltaY = dx * cellSize;
    }

    auto stepX = [&] {
        current.x += sx;
        tMaxX += tDeltaX;
    };
    auto stepY = [&] {
        current.y += sy;
        tMaxY += tDeltaY;
    };
    // Ends at the end cell or when stop returns true; stop has then seen the last cell visited.
    while (current != end) {
        if (tMaxX < tMaxY) {
            stepX();
        } else if (tMaxX > tMaxY) {
            stepY();
        } else if (sx == sy) {
            stepX();
            stepY();
        } else {
            // Through a corner between a rising and a falling axis: the cell on the right
            // side of the corner comes first.
            if (sx > 0)
                stepX();
            else
                stepY();
            // The side cell may be the end or blocked, and stop gets it before the second step.
            if (stop(current) || current == end)
                return;
            if (sx > 0)
                stepY();
            else
                stepX();
        }
        if (stop(current))
            return;
    }
}

// Skips p's own cell and reports whether the next cell the move enters is solid; a move that stays
// in its cell is never blocked.
bool firstStepBlocked(const CollisionBitmap& bitmap, FixedVector p, FixedVector d)
{
    bool ownCell = true;
    bool blocked = false;
    walkCells(p, p + d, [&](Cell cell) {
        if (ownCell) {
            ownCell = false;
            return false;
        }
        blocked = isSolidCell(bitmap, cell);
        return true;
    });
    return blocked;
}

// Sums steps away from each solid neighbour, the four edge neighbours weighted 2 and the corners
// 1; cells off the bitmap count as solid. Solid cells below and below-left give (1, 3), up and to
// the right. No solid neighbour, or ones that cancel, gives (0, -1). The result is scaled by
// cellSize.
FixedVector surfaceNormal(const CollisionBitmap& bitmap, Cell cell)
{
    int32_t x = 0;
    int32_t y = 0;
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            if ((ox == 0 && oy == 0) || !bitmap.isSolid(cell.x + ox, cell.y + oy))
                continue;
            const int weight = (ox == 0 || oy == 0) ? 2 : 1;
            x -= ox * weight;
            y -= oy * weight;
        }
    }
    if (x == 0 && y == 0)
        y = -1;
    return {x * cellSize, y * cellSize};
}

// Removes the velocity's component along the normal and adds it back reversed, scaled by bounce /
// 256: 256 mirrors it, 0 only cancels it. With v = (0, -512), n = (0, 256) and bounce 256: dot =
// -131072, f = 512 * -131072 / 65536 = -1024, and v.y becomes -512 + 1024 = 512.
bool reflectVelocity(FixedVector& velocity, FixedVector normal, int32_t bounce)
{
    const int64_t dot = wrappingMultiply64(velocity.x, normal.x) + wrappingMultiply64(velocity.y, normal.y);
    const int64_t normalSquared = wrappingMultiply64(normal.x, normal.x) + wrappingMultiply64(normal.y, normal.y);
    // Returns false when the velocity does not point into the surface, for a zero normal, or when
    // the change rounds to 0.
    if (dot >= 0 || normalSquared == 0)
        return false;
    const int64_t f = wrappingMultiply64(int64_t{bounce} + 256, dot) / normalSquared;
    if (f == 0)
        return false;
    velocity.x = wrappingAdd(velocity.x, static_cast<int32_t>(-(wrappingMultiply64(normal.x, f) / 256)));
    velocity.y = wrappingAdd(velocity.y, static_cast<int32_t>(-(wrappingMultiply64(normal.y, f) / 256)));
    return true;
}

bool moveWithCollision(const CollisionBitmap& bitmap, FixedVector& position, FixedVector& velocity, int32_t bounce,
                       bool* stuck)
{
    if (stuck)
        *stuck = false;
    const Cell start = cellOf(position);
    // Starting in a solid cell reports a collision without moving or changing the velocity.
    if (isSolidCell(bitmap, start))
        return true;

    const FixedVector target = position + velocity;
    // On a hit the body goes to the centre of the last free cell, at first its own cell's centre,
    // not to the contact point.
    FixedVector lastFree = cellCentre(start);
    bool ownCell = true;
    bool hit = false;
    Cell solidCell;
    walkCells(position, target, [&](Cell cell) {
        if (ownCell) {
            ownCell = false;
            return false;
        }
        if (isSolidCell(bitmap, cell)) {
            hit = true;
            solidCell = cell;
            return true;
        }
        lastFree = cellCentre(cell);
        return false;
    });
    if (!hit) {
        position = target;
        return false;
    }

    const FixedVector normal = surfaceNormal(bitmap, solidCell);
    position = lastFree;
    FixedVector reflected = velocity;
    // The reflection is kept only if its first step does not enter a solid cell.
    if (reflectVelocity(reflected, normal, bounce) && !firstStepBlocked(bitmap, position, reflected)) {
        velocity = reflected;
        return true;
    }

    // Straight out along the normal, at the speed times the bounce factor.
    const int64_t normalLength = isqrt64(normal);
    const int64_t k = wrappingMultiply(isqrt64(velocity), bounce);
    const int64_t divisor = normalLength * 256;
    FixedVector away{static_cast<int32_t>(wrappingMultiply64(normal.x, k) / divisor),
                     static_cast<int32_t>(wrappingMultiply64(normal.y, k) / divisor)};
    if (firstStepBlocked(bitmap, position, away)) {
        // Second choice: straight back along the velocity, scaled by bounce / 256.
        away = {wrappingNegate(wrappingMultiply(bounce, velocity.x) / 256),
                wrappingNegate(wrappingMultiply(bounce, velocity.y) / 256)};
        if (firstStepBlocked(bitmap, position, away)) {
            // With both ways blocked the body stays where it is, and stuck is set when a pointer
            // was given.
            velocity = {0, 0};
            if (stuck)
                *stuck = true;
            return true;
        }
    }
    velocity = away;
    return true;
}

// Floor of the vector's length: the square root of x² + y², settled by integer checks. (3, 4)
// gives 5 and (1, 1) gives 1.
int32_t isqrt64(FixedVector v)
{
    const uint64_t sum = static_cast<uint64_t>(int64_t{v.x} * v.x) + static_cast<uint64_t>(int64_t{v.y} * v.y);
    auto root = static_cast<uint64_t>(std::sqrt(static_cast<double>(sum)));
    // The floating-point root may be off by one either way; the integer checks decide.
    while (root > 0 && root * root > sum)
        --root;
    while ((root + 1) * (root + 1) <= sum)
        ++root;
    return static_cast<int32_t>(static_cast<uint32_t>(root));
}

// Truncates toward zero: (300, 400) at length 100 becomes (60, 80). A zero vector stays zero, with
// no division by 0.
FixedVector scaleToLength(FixedVector v, int32_t length)
{
    const int64_t n = isqrt64(v);
    if (n == 0)
        return {0, 0};
    return {static_cast<int32_t>(wrappingMultiply64(v.x, length) / n),
            static_cast<int32_t>(wrappingMultiply64(v.y, length) / n)};
}
