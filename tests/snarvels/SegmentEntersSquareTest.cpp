/*
 * Checks segmentEntersSquare against a table of moves from a to b around a square centred at
 * (10000, 10000) with a half-width of 1000, so its sides lie at 9000 and 11000 on both axes; each
 * case expects the first point of the move inside the square, or none.
 */
#include <optional>

#include <gtest/gtest.h>

#include "snarvels/SegmentEntersSquare.h"

namespace {

TEST(SegmentEntersSquare, FindsWhereAMoveFirstEntersTheSquare)
{
    const FixedVector centre{10000, 10000};
    const int32_t half = 1000;
    struct Case {
        const char* name;
        FixedVector a, b;
        std::optional<FixedVector> entry;
    };
    // The square is closed: a move ending at x = 9000 enters it, but one ending at 8999 does not.
    // From (13000, 9000) to (7000, 11000) the move reaches x = 11000 a third of the way along, at
    // y = 9000 + 2000/3, which the expected 9666 truncates.
    const Case cases[] = {
        {"starting inside", {10500, 9500}, {20000, 20000}, FixedVector{10500, 9500}},
        {"starting on a corner", {11000, 11000}, {20000, 20000}, FixedVector{11000, 11000}},
        {"passing at a distance", {8000, 12000}, {12000, 12500}, std::nullopt},
        {"stopping short", {8000, 10000}, {8999, 10000}, std::nullopt},
        {"ending exactly on a side", {8000, 10000}, {9000, 10000}, FixedVector{9000, 10000}},
        {"crossing from the left", {8000, 10200}, {12000, 10200}, FixedVector{9000, 10200}},
        {"crossing from above", {10300, 13000}, {10300, 7000}, FixedVector{10300, 11000}},
        {"crossing from the right, then the left side", {13000, 9000}, {7000, 11000}, FixedVector{11000, 9666}},
        {"through a corner", {8000, 8000}, {12000, 12000}, FixedVector{9000, 9000}},
        {"along the top side's line", {7000, 11000}, {13000, 11000}, FixedVector{9000, 11000}},
        {"moving away", {12000, 10000}, {14000, 10000}, std::nullopt},
        {"a still head outside", {12000, 10000}, {12000, 10000}, std::nullopt},
        {"past a corner, outside", {8000, 10100}, {9100, 11200}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segmentEntersSquare(c.a, c.b, centre, half), c.entry);
    }
}

}  // namespace
