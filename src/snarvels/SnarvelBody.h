#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "CollisionBitmap.h"

// The polyline that trails behind a snarvel's head: its corners from the head point to
// the tail point, and how long it may be. Its length is kept step by step, as the sum of
// the integer lengths of its segments, so that every client agrees on it to the unit.
// Lengths are in 1/256 world pixel.
class SnarvelBody {
public:
    // A body of that one point, both lengths 0.
    explicit SnarvelBody(FixedVector firstPoint);

    const std::deque<FixedVector>& points() const { return points_; }
    FixedVector head() const { return points_.front(); }
    int32_t targetLength() const { return targetLength_; }
    int32_t currentLength() const { return currentLength_; }

    // A target below the current length trims the tail at once.
    void setTargetLength(int32_t target);
    // Shortens the tail until the body is no longer than its target or is a single point.
    // A tail point that is moved rather than removed moves towards its neighbour by the
    // excess, each component rounded away from zero, so the body never ends up longer
    // than its target.
    void trimTail();
    // The head moved to p: p becomes the head point (a segment that p extends in a
    // straight line is lengthened instead of getting a new corner), then the tail is
    // trimmed. A p equal to the head point changes nothing.
    void append(FixedVector p);
    // Whether the segment a-b crosses the polyline, ignoring its first `skip` segments
    // (segment 0 joins the head point and the next one). Touching counts; a segment of
    // length 0 crosses nothing.
    bool intersects(FixedVector a, FixedVector b, size_t skip) const;
    // Whether the head moving from its head point to p crosses its own body: the segments
    // after the first, or straight back along the first.
    bool hitsItself(FixedVector p) const;

private:
    std::deque<FixedVector> points_;
    int32_t targetLength_ = 0;
    int32_t currentLength_ = 0;
};
