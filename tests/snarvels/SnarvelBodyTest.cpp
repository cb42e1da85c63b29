/*
 * Tests SnarvelBody, a polyline kept head first whose tail is trimmed to a target length. It
 * covers growth and trimming as points are appended or the target changes, crossings with a skip
 * count, self-hits of a head move, and a randomized check of the kept length against one
 * recomputed from the points.
 */
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "snarvels/SnarvelBody.h"

namespace {

// The length of the polyline recomputed from its points: the sum of its segments'
// integer lengths.
int64_t modelLength(const SnarvelBody& body)
{
    int64_t length = 0;
    // Each term is the integer length of one segment, so rounding happens per segment; the
    // randomized test requires currentLength to equal this sum exactly.
    for (size_t i = 0; i + 1 < body.points().size(); ++i)
        length += isqrt64(body.points()[i] - body.points()[i + 1]);
    return length;
}

// A body whose points are the given ones, head first, and whose target is its length.
SnarvelBody bodyThrough(const std::vector<FixedVector>& headFirst)
{
    // The body starts at the last point, the tail, and the rest are appended from the back, so the
    // first point ends up as the head; the target of 1 << 30 stops any trimming.
    SnarvelBody body(headFirst.back());
    body.setTargetLength(1 << 30);
    for (size_t i = headFirst.size() - 1; i-- > 0;)
        body.append(headFirst[i]);
    return body;
}

TEST(SnarvelBody, StartsAsOnePointAndGrowsWithItsHeadUntilItsTarget)
{
    SnarvelBody body({1000, 1000});
    EXPECT_EQ(body.points().size(), 1u);
    EXPECT_EQ(body.currentLength(), 0);
    body.setTargetLength(128000);
    EXPECT_EQ(body.points().size(), 1u);
    FixedVector head{1000, 1000};
    // 128000 is exactly 125 steps of 1024, so the body reaches its target on the last step of this
    // loop.
    for (int step = 1; step <= 125; ++step) {
        head.x += 1024;
        body.append(head);
        EXPECT_EQ(body.currentLength(), 1024 * step);
    }
    // Moving straight on keeps two points; the tail slides along.
    for (int step = 0; step < 10; ++step) {
        head.x += 1024;
        body.append(head);
        ASSERT_EQ(body.points().size(), 2u);
        EXPECT_EQ(body.currentLength(), 128000);
        EXPECT_EQ(body.points().back(), (FixedVector{head.x - 128000, 1000}));
    }
    // Appending the current head again is a move of length 0 and adds no point.
    body.append(head);
    EXPECT_EQ(body.points().size(), 2u);
}

TEST(SnarvelBody, ShorterTargetTrimsTheTailAtOnce)
{
    // Head (0, 0), then (3000, 0), then tail (3000, 4000): 3000 + 4000 = 7000. A target of 5000
    // cuts 2000 off the 4000-long tail segment, leaving (3000, 2000); a target of 3000 then drops
    // that segment whole.
    SnarvelBody body = bodyThrough({{0, 0}, {3000, 0}, {3000, 4000}});
    ASSERT_EQ(body.currentLength(), 7000);
    body.setTargetLength(5000);
    EXPECT_EQ(body.points().size(), 3u);
    EXPECT_EQ(body.points().back(), (FixedVector{3000, 2000}));
    EXPECT_EQ(body.currentLength(), 5000);
    body.setTargetLength(3000);
    EXPECT_EQ(body.points().size(), 2u);
    EXPECT_EQ(body.currentLength(), 3000);
    // Rounded away from zero, the tail never stays longer than the target.
    body.setTargetLength(1001);
    EXPECT_EQ(body.points().back(), (FixedVector{1001, 0}));
    body.setTargetLength(0);
    EXPECT_EQ(body.points().size(), 1u);
    EXPECT_EQ(body.currentLength(), 0);
    EXPECT_EQ(body.head(), (FixedVector{0, 0}));
}

TEST(SnarvelBody, IntersectsCrossingsAndTouchesButNotNearMisses)
{
    // Head (0, 0), then (1000, 0), then (1000, 1000).
    const SnarvelBody body = bodyThrough({{0, 0}, {1000, 0}, {1000, 1000}});
    struct Case {
        const char* name;
        FixedVector a, b;
        size_t skip;
        bool crosses;
    };
    // A touch at one point or an overlap along a segment's line counts as a crossing: a move
    // ending on (1000, 1000) crosses, one stopping at (1001, 1001) does not. skip leaves out that
    // many segments from the head.
    const Case cases[] = {
        {"a move of length 0 on the body", {500, 0}, {500, 0}, 0, false},
        {"crossing the first segment", {500, -100}, {500, 100}, 0, true},
        {"the first segment skipped", {500, -100}, {500, 100}, 1, false},
        {"crossing the second segment", {900, 500}, {1100, 500}, 1, true},
        {"touching a corner", {1200, 1200}, {1000, 1000}, 0, true},
        {"passing a corner", {1200, 1200}, {1001, 1001}, 0, false},
        {"lying on a segment, overlapping", {-500, 0}, {100, 0}, 0, true},
        {"on the segment's line, beyond it", {1100, 0}, {1500, 0}, 0, false},
        {"vertical on the line, overlapping", {1000, 900}, {1000, 2000}, 0, true},
        {"vertical on the line, beyond it", {1000, 1100}, {1000, 2000}, 0, false},
        {"parallel beside it", {0, 10}, {900, 10}, 0, false},
        {"skipping every segment", {500, -100}, {500, 100}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body.intersects(c.a, c.b, c.skip), c.crosses);
    }
    // A body of one point has no segment, so nothing crosses it.
    EXPECT_FALSE(SnarvelBody({0, 0}).intersects({-10, -10}, {10, 10}, 0));
}

TEST(SnarvelBody, HitsItselfAcrossItsLaterSegmentsOrStraightBack)
{
    const SnarvelBody body = bodyThrough({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    struct Case {
        const char* name;
        FixedVector to;
        bool hits;
    };
    // A move that meets the first segment only at the head, turning away, is no hit, while going
    // straight back along it is. From (0, 0) to (500, 1500) the move meets y = 1000 at x = 333,
    // inside the third segment.
    const Case cases[] = {
        {"straight on", {-500, 0}, false},
        {"straight back", {500, 0}, true},
        {"turning away", {0, -500}, false},
        {"across the third segment", {500, 1500}, true},
        {"up to the second segment", {1000, 500}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body.hitsItself(c.to), c.hits);
    }
}

// The length kept step by step equals the length recomputed from the points, along
// random paths with random changes of the target.
TEST(SnarvelBody, KeptLengthMatchesTheRecomputedLengthOnRandomPaths)
{
    // A fixed seed makes every run walk the same 40 paths.
    std::mt19937 random(1234);
    for (int path = 0; path < 40; ++path) {
        SnarvelBody body({0, 0});
        const int32_t target = static_cast<int32_t>(random() % 400000);
        body.setTargetLength(target);
        FixedVector head{0, 0};
        for (int step = 0; step < 500; ++step) {
            // One step in ten changes the target to anything below 400000; kinds 1 to 3 move along
            // x only, the rest on both axes, each by up to 2560 either way.
            const uint32_t kind = random() % 10;
            if (kind == 0) {
                const auto changed = static_cast<int32_t>(random() % 400000);
                body.setTargetLength(changed);
            } else {
                // Straight runs, small wiggles and sharp turns alike.
                const int32_t dx = static_cast<int32_t>(random() % 5121) - 2560;
                const int32_t dy = kind < 4 ? 0 : static_cast<int32_t>(random() % 5121) - 2560;
                head = head + FixedVector{dx, dy};
                body.append(head);
                ASSERT_EQ(body.head(), head);
            }
            ASSERT_EQ(body.currentLength(), modelLength(body)) << "path " << path << " step " << step;
            // Once past its first point, the body may never be longer than its target.
            ASSERT_TRUE(body.points().size() == 1 || body.currentLength() <= body.targetLength());
        }
    }
}

}  // namespace
