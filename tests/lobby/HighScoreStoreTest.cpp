/*
 * Tests HighScoreStore, which holds a fixed number of ranked lists for one title and files each
 * game result into the list chosen by index. An entry keeps the first team's score vector and the
 * game number. Lists are ordered best first by comparing score vectors as signed values, and are
 * capped at twenty entries. Tied scores put the higher game number first, which in these tests is
 * also the later insert.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "GameResult.h"
#include "GameTitles.h"
#include "HighScoreStore.h"

namespace {

// Ranking uses only teamScores. frame and stateChecksum get fixed values, and the entries compared
// below carry only scores and game number.
GameResult resultOf(std::vector<std::vector<int64_t>> teamScores)
{
    GameResult result;
    result.frame = 1200;
    result.teamScores = std::move(teamScores);
    result.stateChecksum = 0x1234;
    return result;
}

TEST(HighScoreStore, StartsWithEmptyLists)
{
    HighScoreStore store(glintmarchTitle, 3);
    EXPECT_EQ(store.name(), glintmarchTitle);
    ASSERT_EQ(store.lists().size(), 3u);
    for (const std::vector<HighScoreEntry>& list : store.lists())
        EXPECT_TRUE(list.empty());
    EXPECT_EQ(store.selectedList(), 0u);
    // A store may have zero lists.
    EXPECT_TRUE(HighScoreStore(glintmarchTitle, 0).lists().empty());
}

TEST(HighScoreStore, OrdersByScoresThenLaterGame)
{
    HighScoreStore store(glintmarchTitle, 2);
    // Only the first team's scores go into the entry, so this one is stored as {10} and not {99}.
    store.insert(1, 5, resultOf({{10}, {99}}));
    store.insert(1, 7, resultOf({{10}}));
    store.insert(1, 3, resultOf({{12}}));
    store.insert(1, 2, resultOf({{10, 1}}));
    store.insert(1, 9, resultOf({{-4}}));
    store.insert(1, 8, resultOf({{-2}}));
    // A second identical score and game number adds a second entry; duplicates are not merged.
    store.insert(1, 7, resultOf({{10}}));

    // {10, 1} beats {10} because it agrees on the shared prefix and is longer. The two game-7
    // entries come before game 5, and -2 ranks above -4.
    const std::vector<HighScoreEntry> expected = {
        {{12}, 3}, {{10, 1}, 2}, {{10}, 7}, {{10}, 7}, {{10}, 5}, {{-2}, 8}, {{-4}, 9},
    };
    EXPECT_EQ(store.lists()[1], expected);
    EXPECT_TRUE(store.lists()[0].empty());
}

TEST(HighScoreStore, KeepsTheBestTwenty)
{
    HighScoreStore store(snarvelsTitle, 1);
    for (uint16_t game = 0; game < 20; ++game)
        store.insert(0, game, resultOf({{100 + game}}));
    ASSERT_EQ(store.lists()[0].size(), 20u);

    // A score below all twenty entries is dropped, and the back entry is unchanged.
    store.insert(0, 50, resultOf({{1}}));
    ASSERT_EQ(store.lists()[0].size(), 20u);
    EXPECT_EQ(store.lists()[0].back(), (HighScoreEntry{{100}, 0}));

    // The new 110 goes ahead of game 10's 110, at index 9. The lowest entry, {100}, falls off, so
    // {101} becomes the back.
    store.insert(0, 51, resultOf({{110}}));
    ASSERT_EQ(store.lists()[0].size(), 20u);
    EXPECT_EQ(store.lists()[0].front(), (HighScoreEntry{{119}, 19}));
    EXPECT_EQ(store.lists()[0][9], (HighScoreEntry{{110}, 51}));
    EXPECT_EQ(store.lists()[0][10], (HighScoreEntry{{110}, 10}));
    EXPECT_EQ(store.lists()[0].back(), (HighScoreEntry{{101}, 1}));
}

TEST(HighScoreStore, IgnoresAMissingListOrAResultWithoutTeams)
{
    HighScoreStore store(glintmarchTitle, 2);
    // Index 2 is one past the last list, and 0xFFFFFFFF is far past it. Both are ignored without
    // throwing, as is a result with no teams.
    store.insert(2, 1, resultOf({{5}}));
    store.insert(0xFFFFFFFFu, 1, resultOf({{5}}));
    store.insert(0, 1, resultOf({}));
    EXPECT_TRUE(store.lists()[0].empty());
    EXPECT_TRUE(store.lists()[1].empty());
}

}  // namespace
