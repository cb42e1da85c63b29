/*
 * Checks that wrapInto brings any int into [0, size) by whole multiples of size, rounding towards
 * minus infinity: -23 on 10 gives 7, and INT_MIN on 1024 gives 0.
 */
#include "WrapInto.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

TEST(WrapInto, MovesAnyValueIntoTheAxisByWholeSizes)
{
    struct Case {
        int value;
        int size;
        int wrapped;
    };
    const Case cases[] = {
        {0, 10, 0},   {9, 10, 9},   {10, 10, 0}, {23, 10, 3}, {-1, 10, 9},        {-10, 10, 0},
        {-11, 10, 9}, {-23, 10, 7}, {5, 1, 0},   {-5, 1, 0},  {INT_MIN, 1024, 0}, {INT_MAX, 1024, 1023},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapInto(c.value, c.size), c.wrapped) << c.value << " on " << c.size;
}

}  // namespace
