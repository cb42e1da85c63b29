#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Fixed-point units per world pixel.
inline constexpr int32_t unitsPerPixel = 256;

// A point or a vector of the fixed-point world: 1/256 world pixel per unit, y upwards.
// Sums and differences wrap around in 32 bits, the same on every client.
struct FixedVector {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(FixedVector, FixedVector) = default;
};

FixedVector operator+(FixedVector a, FixedVector b);
FixedVector operator-(FixedVector a, FixedVector b);
FixedVector& operator+=(FixedVector& a, FixedVector b);

// The whole pixel (cell) that holds a point, rounding towards minus infinity, and the
// centre of a cell in fixed point.
struct Cell {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(Cell, Cell) = default;
};

Cell cellOf(FixedVector point);
FixedVector cellCentre(Cell cell);

// Squared distance of two points, from 32-bit coordinate differences, in 64 bits.
int64_t distanceSquared(FixedVector a, FixedVector b);

// One bit per pixel of a width x height area, in 64-bit words row after row. Everything
// outside the area counts as solid, so bodies never leave it. Built once per game and
// compared bit for bit by every client's simulation.
class CollisionBitmap {
public:
    // Every pixel clear.
    CollisionBitmap(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // Pixels outside the bitmap are solid.
    bool isSolid(int x, int y) const;
    // Setting a pixel outside the bitmap does nothing.
    void set(int x, int y);

    // The pixels whose squared Euclidean distance to the nearest set pixel is at most
    // radius squared (pixels outside do not count as set), exactly, in time linear in
    // the pixel count. radius must not be negative.
    CollisionBitmap expandByRadius(int radius) const;

private:
    bool isSetInside(int x, int y) const
    {
        return (words_[static_cast<size_t>(y) * wordsPerRow_ + static_cast<size_t>(x >> 6)] >> (x & 63)) & 1;
    }

    int width_;
    int height_;
    int wordsPerRow_;
    std::vector<uint64_t> words_;
};

// Visits, in order, the cells that the segment from a to b passes through, starting with
// a's cell, until the visitor returns true or b's cell has been visited. Where the
// segment runs exactly through a cell corner, the diagonal cell comes next when both
// coordinates move the same way, else the cell to the right is visited first.
void walkCells(FixedVector a, FixedVector b, const std::function<bool(Cell)>& stop);

// Whether the first cell that a move by d from p enters is solid; false when p + d lies
// in p's own cell.
bool firstStepBlocked(const CollisionBitmap& bitmap, FixedVector p, FixedVector d);

// The direction away from the solid neighbours of a cell, times 256; never (0, 0):
// (0, -256) when the neighbours give no direction.
FixedVector surfaceNormal(const CollisionBitmap& bitmap, Cell cell);

// Removes the part of the velocity that points into a surface with this normal and adds
// it back reversed, scaled by bounce / 256 (256: a full reflection). False, with the
// velocity unchanged, when the velocity does not point into the surface or the change
// rounds to nothing.
bool reflectVelocity(FixedVector& velocity, FixedVector normal, int32_t bounce);

// Moves the position by the velocity through the bitmap. On reaching a solid cell the
// point stops at the centre of the last free cell and bounces with the factor bounce /
// 256; when no bounce direction is free it stops dead (and *stuck becomes true). Returns
// whether it hit, or started inside, the solid part; a point inside does not move.
bool moveWithCollision(const CollisionBitmap& bitmap, FixedVector& position, FixedVector& velocity, int32_t bounce,
                       bool* stuck = nullptr);

// floor(sqrt(x * x + y * y)), the sum formed exactly in 64 bits; 0 for (0, 0). A length
// beyond 2^31 - 1 (only near the corners of the 32-bit range) wraps like any 32-bit value.
int32_t isqrt64(FixedVector v);

// v scaled to the given integer length with truncating division; (0, 0) for v = (0, 0).
FixedVector scaleToLength(FixedVector v, int32_t length);

// Two's complement products and sums that wrap instead of overflowing, so that every
// client gets the same bits for the same operands.
int32_t wrappingMultiply(int32_t a, int32_t b);
int64_t wrappingMultiply64(int64_t a, int64_t b);
