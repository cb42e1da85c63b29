/*
 * Checks PlayerDirectory's name and guest lookups, how repeated updates merge, and that
 * hashPlayerId depends on the order of the bytes.
 */
#include <gtest/gtest.h>

#include "PlayerDirectory.h"

namespace {

TEST(PlayerDirectory, UnknownIdsHaveNoNameAndAreNotGuests)
{
    PlayerDirectory directory;
    directory.update({{{1, 2}, "Al", true}});
    EXPECT_EQ(directory.name({1, 2}), "Al");
    EXPECT_TRUE(directory.isGuest({1, 2}));
    // An unknown id reads as an empty name and not a guest, rather than failing.
    EXPECT_EQ(directory.name({2, 1}), "");
    EXPECT_FALSE(directory.isGuest({2, 1}));
}

TEST(PlayerDirectory, LaterEntriesReplaceNameAndFlagAndNothingIsRemoved)
{
    PlayerDirectory directory;
    directory.update({{{1}, "Al", true}, {{2}, "Bo", false}});
    // Within one update the later entry for id 1 wins, so "Di" and the cleared guest flag remain.
    directory.update({{{1}, "Cy", true}, {{1}, "Di", false}});
    EXPECT_EQ(directory.name({1}), "Di");
    EXPECT_FALSE(directory.isGuest({1}));
    // Id 2 is missing from the second update and keeps its name.
    EXPECT_EQ(directory.name({2}), "Bo");
}

TEST(PlayerDirectory, HashFoldsEachByteInOrder)
{
    // The empty id hashes to zero, and swapping two bytes changes the hash.
    EXPECT_EQ(hashPlayerId({}), 0u);
    EXPECT_EQ(hashPlayerId({1}), 0x4d9b3606054c3241ull);
    EXPECT_EQ(hashPlayerId({1, 2}), 0x8a54be0edce7e66bull);
    EXPECT_NE(hashPlayerId({1, 2}), hashPlayerId({2, 1}));
}

}  // namespace
