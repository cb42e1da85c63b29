/*
 * Keeps a snarvel's trailing polyline in a deque, head point first, with its running and target
 * lengths. append adds a head point and merges straight runs, then trimTail cuts the tail back to
 * the target. intersects and hitsItself test a head move against the segments with exact integer
 * orientation tests, after a bounding-box check.
 */
#include "snarvels/SnarvelBody.h"

#include <algorithm>
#include <iterator>

namespace {

int64_t dot(FixedVector u, FixedVector v)
{
    return int64_t{u.x} * v.x + int64_t{u.y} * v.y;
}

// The two products are compared rather than subtracted, so no operands overflow.
int orientation(FixedVector u, FixedVector v, FixedVector w)
{
    const FixedVector uw = w - u;
    const FixedVector uv = v - u;
    const int64_t left = int64_t{uw.x} * uv.y;
    const int64_t right = int64_t{uw.y} * uv.x;
    // Gives 1, -1 or 0 from the sign of left minus right; 0 means the three points lie on one
    // line.
    return (left > right) - (left < right);
}

bool collinear(FixedVector u, FixedVector v)
{
    return int64_t{u.x} * v.y == int64_t{u.y} * v.x;
}

bool rangesOverlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2)
{
    return std::max(std::min(a1, a2), std::min(b1, b2)) <= std::min(std::max(a1, a2), std::max(b1, b2));
}

bool segmentsMeet(FixedVector a, FixedVector b, FixedVector p, FixedVector q)
{
    const int o1 = orientation(a, b, p);
    const int o2 = orientation(a, b, q);
    const int o3 = orientation(p, q, a);
    const int o4 = orientation(p, q, b);
    // Both endpoints of one segment lie strictly on the same side of the other's line, so the
    // segments cannot meet.
    if ((o1 == o2 && o1 != 0) || (o3 == o4 && o3 != 0))
        return false;
    // Past that test, any point off the other line means the segments cross or touch.
    if (o1 != 0 || o2 != 0 || o3 != 0 || o4 != 0)
        return true;
    // All four on one line: the ranges on x decide, or on y for a vertical move.
    if (a.x == b.x)
        return rangesOverlap(a.y, b.y, p.y, q.y);
    return rangesOverlap(a.x, b.x, p.x, q.x);
}

// num / den rounded away from zero; den > 0.
int64_t divideAwayFromZero(int64_t num, int64_t den)
{
    const int64_t quotient = num / den;
    if (num % den == 0)
        return quotient;
    // Truncating division rounds toward zero, so a remainder moves the quotient one step outward:
    // 7/3 gives 3 and -7/3 gives -3.
    return num > 0 ? quotient + 1 : quotient - 1;
}

}  // namespace

SnarvelBody::SnarvelBody(FixedVector firstPoint) : points_{firstPoint}
{
}

void SnarvelBody::setTargetLength(int32_t target)
{
    targetLength_ = target;
    if (target < currentLength_)
        trimTail();
}

void SnarvelBody::trimTail()
{
    while (points_.size() > 1 && targetLength_ < currentLength_) {
        FixedVector& last = points_.back();
        const FixedVector prev = points_[points_.size() - 2];
        const FixedVector towards = prev - last;
        const int32_t m = isqrt64(towards);
        const int32_t excess = currentLength_ - targetLength_;
        // The loop runs only while excess is above 0, so reaching the division below means m is
        // above excess and never 0.
        if (excess >= m) {
            points_.pop_back();
            currentLength_ -= m;
            continue;
        }
        // Example: excess 2 on towards (3, 4) with m 5 moves the tail point by (2, 2), since 6/5
        // and 8/5 both round up.
        last += {static_cast<int32_t>(divideAwayFromZero(int64_t{excess} * towards.x, m)),
                 static_cast<int32_t>(divideAwayFromZero(int64_t{excess} * towards.y, m))};
        // The new length is measured from the moved point rather than reduced by excess, which
        // keeps it the sum of measured segment lengths; the loop runs again while it still exceeds
        // the target.
        currentLength_ = currentLength_ - m + isqrt64(prev - last);
        if (last == prev)
            points_.pop_back();
    }
}

void SnarvelBody::append(FixedVector p)
{
    const FixedVector h = points_.front();
    if (p == h)
        return;
    const FixedVector move = p - h;
    currentLength_ += isqrt64(move);
    if (points_.size() >= 2) {
        const FixedVector n = points_[1];
        const FixedVector previous = h - n;
        if (collinear(move, previous) && dot(move, previous) > 0) {
            points_.pop_front();
            // The old head point is dropped, so its two measured segments give way to the one from
            // p to n.
            currentLength_ = currentLength_ - isqrt64(move) - isqrt64(previous) + isqrt64(p - n);
        }
    }
    points_.push_front(p);
    trimTail();
}

bool SnarvelBody::intersects(FixedVector a, FixedVector b, size_t skip) const
{
    // Fewer than skip + 2 points leave no segment to test.
    if (a == b || points_.size() < skip + 2)
        return false;
    // Segments whose bounding boxes are apart cannot meet: the boxes sort out nearly
    // every segment before the exact test.
    const int32_t left = std::min(a.x, b.x);
    const int32_t right = std::max(a.x, b.x);
    const int32_t bottom = std::min(a.y, b.y);
    const int32_t top = std::max(a.y, b.y);
    auto p = points_.begin() + static_cast<std::ptrdiff_t>(skip);
    for (auto q = std::next(p); q != points_.end(); p = q++) {
        if (std::max(p->x, q->x) < left || std::min(p->x, q->x) > right || std::max(p->y, q->y) < bottom ||
            std::min(p->y, q->y) > top)
            continue;
        if (segmentsMeet(a, b, *p, *q))
            return true;
    }
    return false;
}

bool SnarvelBody::hitsItself(FixedVector p) const
{
    const FixedVector h = points_.front();
    // Skips segment 0, which always touches the move at the head point.
    if (intersects(h, p, 1))
        return true;
    if (points_.size() < 2)
        return false;
    const FixedVector move = p - h;
    const FixedVector previous = h - points_[1];
    // The crossing test skips the first segment, so a move straight back along it is caught here.
    return collinear(move, previous) && dot(move, previous) < 0;
}
