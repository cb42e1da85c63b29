/*
 * Tests findTargetAhead. It takes a point ahead of the searching ship along its heading and picks
 * the nearest other ship that is not excluded and lies within 300 pixels of that point. Positions
 * are fixed point at 256 units per pixel, so 102400 is 400 pixels ahead and 76800 is 300 pixels.
 */
#include "skyvanes/TargetSearch.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The searching ship 0 sits at the origin facing +x, so it looks around (102400, 0).
const FixedVector lookAhead{102400, 0};

// Searches as ship 0 from the origin with heading 0. Missing exclusion flags are padded with
// false, so every position has one.
TargetSearch searchAmong(std::vector<FixedVector> positions, std::vector<bool> excluded = {})
{
    excluded.resize(positions.size(), false);
    return findTargetAhead(0, {0, 0}, 0, {std::move(positions), std::move(excluded)});
}

TEST(TargetSearch, LocksTheNearestShipWithin300PixelsOfThePointAhead)
{
    struct Case {
        const char* name;
        std::vector<FixedVector> positions;
        std::vector<bool> excluded;
        bool found;
        uint16_t target;
    };
    // The reach is inclusive: 76800 is found and 76801 is not. The diagonal offset lies about
    // 76798.9 units away, so it is just inside. Equal distances go to the lower index, and the
    // searcher itself is never picked, even when it sits on the point.
    const Case cases[] = {
        {"exactly 300 pixels", {{0, 0}, lookAhead + FixedVector{76800, 0}}, {}, true, 1},
        {"1/256 pixel farther", {{0, 0}, lookAhead + FixedVector{76801, 0}}, {}, false, 1},
        {"diagonal just inside", {{0, 0}, lookAhead + FixedVector{54305, 54305}}, {}, true, 1},
        {"nearest of three",
         {{0, 0}, lookAhead + FixedVector{0, 5000}, lookAhead + FixedVector{0, -4000}},
         {},
         true,
         2},
        {"a tie goes to the lower index",
         {{0, 0}, lookAhead + FixedVector{0, 5000}, lookAhead - FixedVector{0, 5000}},
         {},
         true,
         1},
        {"dead ships are passed over",
         {{0, 0}, lookAhead, lookAhead + FixedVector{0, 900}},
         {false, true, false},
         true,
         2},
        {"only itself", {lookAhead}, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TargetSearch search = searchAmong(c.positions, c.excluded);
        EXPECT_EQ(search.found, c.found);
        if (c.found) {
            EXPECT_EQ(search.target, c.target);
        }
        // The point ahead is reported whether or not a target was found.
        EXPECT_EQ(search.lookAhead, lookAhead);
    }
}

TEST(TargetSearch, LooksAlongTheHeadingFromTheGivenPoint)
{
    // Heading 0x4000 points along +y, so the point lies 102400 units above ship 1. Ship 0 sits
    // exactly on that point.
    const TargetSearch search =
        findTargetAhead(1, {1000, 2000}, 0x4000, {{{1000, 2000 + 102400}, {1000, 2000}}, {false, false}});
    EXPECT_EQ(search.lookAhead, (FixedVector{1000, 2000 + 102400}));
    EXPECT_TRUE(search.found);
    EXPECT_EQ(search.target, 0);
}

}  // namespace
