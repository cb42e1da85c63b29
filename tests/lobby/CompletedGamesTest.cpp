/*
 * Checks how processCompletedGames routes finished game records into per-title high score stores
 * and rating tables. The fixture registers three fake games and owns two high score stores and
 * three rating tables, and process passes all of them in one call. Each test builds records with
 * recordOf and configBytes, then gives a first result index and a list of new 16-bit ids. The ids
 * pick which records count and in what order. Tests then read list sizes, entries or ratings to
 * see where each game landed.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CompletedGames.h"
#include "FakeGame.h"
#include "GameBuilders.h"
#include "GameConfig.h"
#include "GameRecord.h"
#include "GameRegistry.h"
#include "GameResult.h"
#include "GameTitles.h"
#include "HighScoreStore.h"
#include "IGame.h"
#include "RatingTable.h"

namespace {

// Three distinct player ids shared by all tests; they differ in their first and last elements.
const PlayerId ann{1, 0, 0, 0, 0, 0, 0, 1};
const PlayerId bo{2, 0, 0, 0, 0, 0, 0, 2};
const PlayerId cy{3, 0, 0, 0, 0, 0, 0, 3};

// Only the name and type are set, so a record's configuration is exactly this encoding; the case
// table trims or extends these bytes to test decoding.
std::vector<uint8_t> configBytes(const std::string& gameName, GameType type)
{
    GameConfig config;
    config.gameName = gameName;
    config.type = std::move(type);
    return encodeGameConfig(config);
}

// Every player reports the same result.
GameRecord recordOf(std::vector<uint8_t> config, std::vector<PlayerId> ids, std::vector<uint16_t> slots,
                    const std::vector<uint8_t>& result)
{
    GameRecord record;
    record.gameConfig = std::move(config);
    record.completed = true;
    // Names and reported results are sized from ids before ids is moved from at the next steps, so
    // every player gets a name and an identical report.
    record.names.assign(ids.size(), "player");
    record.reportedResults.assign(ids.size(), result);
    record.ids = std::move(ids);
    record.slots = std::move(slots);
    return record;
}

// Fakes stand in for the three games: the processing tells them apart by title only.
// Each has co-op challenges 0 and 1, ranked match 0 on map "A" (slot teams 0, 0, 1) and
// the default settings {"Map": "A", "Rounds": 3}.
class CompletedGamesTest : public testing::Test {
protected:
    // The registry is built from fakes only; the processing finds a game by the title in the
    // decoded configuration.
    GameRegistry registry_{{std::make_shared<FakeGame>(glintmarchTitle), std::make_shared<FakeGame>(skyvanesTitle),
                            std::make_shared<FakeGame>(snarvelsTitle)}};
    // Glintmarch's store exposes lists 0 and 1, which co-op challenges 0 and 1 fill; challenge 2
    // has no list and is expected to count nowhere.
    HighScoreStore glintmarchHighScores_{glintmarchTitle, 2};
    // Snarvels keeps a single list, filled only by friendly games with default settings and one
    // player.
    HighScoreStore snarvelsHighScores_{snarvelsTitle, 1};
    RatingTable glintmarchRatings_;
    RatingTable skyvanesRatings_;
    RatingTable snarvelsRatings_;

    // The stores are handed over in this fixed order on every call, and the tests read them back
    // through the fixture members.
    void process(const std::vector<GameRecord>& records, uint32_t firstResultIndex,
                 const std::vector<uint16_t>& newResults)
    {
        processCompletedGames(
            records, firstResultIndex, newResults, registry_,
            {glintmarchHighScores_, snarvelsHighScores_, glintmarchRatings_, skyvanesRatings_, snarvelsRatings_});
    }

    // Friendly Snarvels games count only when their type comes from settings equal to these
    // defaults.
    GameSettings snarvelsDefaults() const { return registry_.lookup(snarvelsTitle)->makeDefaultSettings(); }

    // How many entries each list and table holds.
    std::string summary() const
    {
        // The result reads as glintmarch lists 0/1, the Snarvels list, then rated-player counts
        // for Glintmarch/Skyvanes/Snarvels, each from ranking(99).
        return "glintmarch scores " + std::to_string(glintmarchHighScores_.lists()[0].size()) + "/" +
            std::to_string(glintmarchHighScores_.lists()[1].size()) + ", snarvels scores " +
            std::to_string(snarvelsHighScores_.lists()[0].size()) + ", rated " +
            std::to_string(glintmarchRatings_.ranking(99).size()) + "/" +
            std::to_string(skyvanesRatings_.ranking(99).size()) + "/" +
            std::to_string(snarvelsRatings_.ranking(99).size());
    }
};

TEST_F(CompletedGamesTest, EachKindOfGameGoesToItsListOrTable)
{
    // Team 0 reports scores {5, 1} and team 1 reports {3}; this blob serves every case that should
    // count.
    const std::vector<uint8_t> twoTeams = resultBlob({{5, 1}, {3}});
    GameSettings changedRounds = snarvelsDefaults();
    changedRounds.ints["Rounds"] = 4;
    GameSettings changedMap = snarvelsDefaults();
    changedMap.strings[IGame::mapSetting] = "B";
    GameRecord disagreeing = recordOf(configBytes(glintmarchTitle, coopChallenge(0)), {ann, bo}, {0, 1}, twoTeams);
    // Bo's report differs from Ann's in team 0's second score, so the players disagree.
    disagreeing.reportedResults[1] = resultBlob({{5, 2}, {3}});
    // An empty result blob stands for a player who reported nothing.
    GameRecord unreported = recordOf(configBytes(glintmarchTitle, coopChallenge(0)), {ann}, {0}, {});
    std::vector<uint8_t> shortConfig = configBytes(glintmarchTitle, coopChallenge(1));
    // Dropping the final byte must make decoding fail.
    shortConfig.pop_back();
    std::vector<uint8_t> longConfig = configBytes(glintmarchTitle, coopChallenge(1));
    // A trailing byte is expected to be ignored: that case still fills glintmarch list 1.
    longConfig.push_back(0x5A);

    struct Case {
        std::string name;
        GameRecord record;
        std::string expected;
    };
    // Expected routing: a Skyvanes co-op challenge lands in Glintmarch's list 0, and a ranked
    // Snarvels match rates in the Skyvanes table. A Snarvels friendly fills the high scores with
    // one player and the Snarvels ratings with two. Any changed setting, another map, a repeated
    // id, a foreign title or a bad record counts nowhere.
    const std::vector<Case> cases = {
        {"co-op challenge", recordOf(configBytes(glintmarchTitle, coopChallenge(1)), {ann}, {0}, twoTeams),
         "glintmarch scores 0/1, snarvels scores 0, rated 0/0/0"},
        {"co-op challenge of another game",
         recordOf(configBytes(skyvanesTitle, coopChallenge(0)), {ann}, {0}, twoTeams),
         "glintmarch scores 1/0, snarvels scores 0, rated 0/0/0"},
        {"ranked Glintmarch",
         recordOf(configBytes(glintmarchTitle, rankedMatch(0)), {ann, bo, cy}, {0, 1, 2}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 3/0/0"},
        {"ranked Skyvanes", recordOf(configBytes(skyvanesTitle, rankedMatch(0)), {ann, bo, cy}, {0, 1, 2}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/3/0"},
        {"ranked Snarvels", recordOf(configBytes(snarvelsTitle, rankedMatch(0)), {ann, cy}, {0, 2}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/2/0"},
        {"friendly Snarvels alone",
         recordOf(configBytes(snarvelsTitle, gameTypeFromSettings(snarvelsDefaults())), {ann}, {0}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 1, rated 0/0/0"},
        {"friendly Snarvels together",
         recordOf(configBytes(snarvelsTitle, gameTypeFromSettings(snarvelsDefaults())), {ann, bo}, {0, 2}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/2"},
        {"friendly Snarvels with a changed number setting",
         recordOf(configBytes(snarvelsTitle, gameTypeFromSettings(changedRounds)), {ann}, {0}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"friendly Snarvels on another map",
         recordOf(configBytes(snarvelsTitle, gameTypeFromSettings(changedMap)), {ann, bo}, {0, 1}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"friendly Snarvels with a repeated id",
         recordOf(configBytes(snarvelsTitle, gameTypeFromSettings(snarvelsDefaults())), {ann, ann}, {0, 2}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"friendly game of another game",
         recordOf(configBytes(skyvanesTitle, gameTypeFromSettings(snarvelsDefaults())), {ann}, {0}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"results that differ", disagreeing, "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"no result reported", unreported, "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"a co-op challenge the store lacks",
         recordOf(configBytes(glintmarchTitle, coopChallenge(2)), {ann}, {0}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"a negative co-op challenge", recordOf(configBytes(glintmarchTitle, coopChallenge(-1)), {ann}, {0}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"a co-op result without teams",
         recordOf(configBytes(glintmarchTitle, coopChallenge(0)), {ann}, {0}, resultBlob({})),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"a ranked match the game lacks",
         recordOf(configBytes(skyvanesTitle, rankedMatch(1)), {ann, bo, cy}, {0, 1, 2}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"fewer slots than players",
         recordOf(configBytes(skyvanesTitle, rankedMatch(0)), {ann, bo, cy}, {0, 1}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"a slot the map lacks", recordOf(configBytes(skyvanesTitle, rankedMatch(0)), {ann, bo}, {0, 7}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"a team the result lacks",
         recordOf(configBytes(skyvanesTitle, rankedMatch(0)), {ann, bo, cy}, {0, 1, 2}, resultBlob({{5}})),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"a configuration that does not decode", recordOf({}, {ann}, {0}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"a configuration cut short after its type", recordOf(shortConfig, {ann}, {0}, twoTeams),
         "glintmarch scores 0/0, snarvels scores 0, rated 0/0/0"},
        {"a configuration with bytes after it", recordOf(longConfig, {ann}, {0}, twoTeams),
         "glintmarch scores 0/1, snarvels scores 0, rated 0/0/0"},
    };
    // Every store and table is reset before each case, so a summary reflects that case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glintmarchHighScores_ = HighScoreStore(glintmarchTitle, 2);
        snarvelsHighScores_ = HighScoreStore(snarvelsTitle, 1);
        glintmarchRatings_ = RatingTable();
        skyvanesRatings_ = RatingTable();
        snarvelsRatings_ = RatingTable();
        // Rejected records must be dropped without any message, unlike a ranked game with repeated
        // ids.
        testing::internal::CaptureStderr();
        // With first index 0, new id 0 selects the single record.
        process({c.record}, 0, {0});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(summary(), c.expected);
    }
}

TEST_F(CompletedGamesTest, HighScoresKeepTeamZerosScoresAndTheRecordId)
{
    // Team 0 scores {7, -300}; only those scores should reach challenge 1's list, and team 1's 9
    // is not stored.
    GameRecord challenge =
        recordOf(configBytes(glintmarchTitle, coopChallenge(1)), {ann, bo}, {0, 1}, resultBlob({{7, -300}, {9}}));
    // A lone player, even on slot 3, makes the default friendly Snarvels game a high score entry.
    GameRecord alone = recordOf(configBytes(snarvelsTitle, gameTypeFromSettings(snarvelsDefaults())), {cy}, {3},
                                resultBlob({{3000, 512}}));
    // With first index 40 the two records have ids 40 and 41, and each entry keeps its record's
    // id.
    process({challenge, alone}, 40, {40, 41});
    EXPECT_EQ(glintmarchHighScores_.lists()[1], (std::vector<HighScoreEntry>{{{7, -300}, 40}}));
    EXPECT_EQ(snarvelsHighScores_.lists()[0], (std::vector<HighScoreEntry>{{{3000, 512}, 41}}));
}

TEST_F(CompletedGamesTest, FindsRecordsByIdAndSkipsIdsItDoesNotHold)
{
    const std::vector<uint8_t> config = configBytes(glintmarchTitle, coopChallenge(0));
    const std::vector<GameRecord> records = {recordOf(config, {ann}, {0}, resultBlob({{1}})),
                                             recordOf(config, {ann}, {0}, resultBlob({{2}})),
                                             recordOf(config, {ann}, {0}, resultBlob({{3}}))};
    // Record i has id 40 + i, so 41 and 42 pick records 1 and 2 while 39, 43 and 0 match nothing
    // and are skipped.
    process(records, 40, {39, 41, 43, 0, 42});
    // The expected list puts score 3 (id 42) ahead of score 2 (id 41).
    EXPECT_EQ(glintmarchHighScores_.lists()[0], (std::vector<HighScoreEntry>{{{3}, 42}, {{2}, 41}}));
}

// Record ids are 16-bit: above 65535 the first index wraps, and so do the ids after it.
TEST_F(CompletedGamesTest, FindsRecordsWhoseSixteenBitIdsWrap)
{
    const std::vector<uint8_t> config = configBytes(glintmarchTitle, coopChallenge(0));
    const std::vector<GameRecord> records = {recordOf(config, {ann}, {0}, resultBlob({{1}})),
                                             recordOf(config, {ann}, {0}, resultBlob({{2}}))};
    // 0x1FFFF is taken as 0xFFFF, so record 0 has id 0xFFFF and record 1 wraps to id 0; ids 1 and
    // 0xFFFE match no record.
    process(records, 0x1FFFF, {0xFFFF, 0, 1, 0xFFFE});
    EXPECT_EQ(glintmarchHighScores_.lists()[0], (std::vector<HighScoreEntry>{{{2}, 0}, {{1}, 0xFFFF}}));
}

TEST_F(CompletedGamesTest, RatingsFollowTheOrderOfTheNewIds)
{
    const std::vector<uint8_t> config = configBytes(skyvanesTitle, rankedMatch(0));
    // Slots 0 and 2 are teams 0 and 1: Ann wins the first game, Bo the second.
    const std::vector<GameRecord> records = {recordOf(config, {ann, bo}, {0, 2}, resultBlob({{1}, {0}})),
                                             recordOf(config, {ann, bo}, {0, 2}, resultBlob({{0}, {1}}))};
    // Id 11 is listed first, so Bo's win (record 1) is applied before Ann's (record 0).
    process(records, 10, {11, 10});

    // Team 0 has score 1 over team 1's 0, so Ann on slot 0 wins; boWins swaps the scores.
    const GameResult annWins{0, {{1}, {0}}, 0};
    const GameResult boWins{0, {{0}, {1}}, 0};
    RatingTable expected;
    // {0, 0, 1} is map A's slot-to-team list from the fakes, so slot 2 puts Bo on team 1. Updates
    // run in the order the new ids give.
    expected.updateFromGame({ann, bo}, {0, 2}, {0, 0, 1}, boWins);
    expected.updateFromGame({ann, bo}, {0, 2}, {0, 0, 1}, annWins);
    EXPECT_DOUBLE_EQ(skyvanesRatings_.ratingFor(ann).mu, expected.ratingFor(ann).mu);
    EXPECT_DOUBLE_EQ(skyvanesRatings_.ratingFor(bo).mu, expected.ratingFor(bo).mu);

    // Applying the same two games in the opposite order moves Ann's mu elsewhere, which shows the
    // order of new ids matters.
    RatingTable reversed;
    reversed.updateFromGame({ann, bo}, {0, 2}, {0, 0, 1}, annWins);
    reversed.updateFromGame({ann, bo}, {0, 2}, {0, 0, 1}, boWins);
    EXPECT_NE(skyvanesRatings_.ratingFor(ann).mu, reversed.ratingFor(ann).mu);
}

TEST_F(CompletedGamesTest, RankedGameWithRepeatedIdsIsReportedOnce)
{
    testing::internal::CaptureStderr();
    // Ann holds slots 0 and 2, so the ranked game repeats an id.
    process({recordOf(configBytes(glintmarchTitle, rankedMatch(0)), {ann, bo, ann}, {0, 1, 2}, resultBlob({{5}, {3}}))},
            0, {0});
    // Exactly one message is written for the game, and no table is updated.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Completed game has duplicate player ids, not updating ratings for this game.\n");
    EXPECT_TRUE(glintmarchRatings_.ranking(99).empty());
}

// A server may list games that only newer clients have; they count nowhere here, and the
// records after them still count.
TEST_F(CompletedGamesTest, RecordsOfAGameTheRegistryLacksAreSkipped)
{
    // None of the three "Chess" records should stop the Skyvanes record after them from rating
    // both its players.
    const std::vector<uint8_t> result = resultBlob({{5}, {3}});
    const std::vector<GameRecord> records = {
        recordOf(configBytes("Chess", rankedMatch(0)), {ann, bo}, {0, 1}, result),
        recordOf(configBytes("Chess", coopChallenge(0)), {ann}, {0}, result),
        recordOf(configBytes("Chess", gameTypeFromSettings(snarvelsDefaults())), {ann, bo}, {0, 1}, result),
        recordOf(configBytes(skyvanesTitle, rankedMatch(0)), {ann, cy}, {0, 2}, result),
    };
    // Unknown titles must be skipped without throwing, whatever their game type.
    ASSERT_NO_THROW(process(records, 0, {0, 1, 2, 3}));
    EXPECT_EQ(summary(), "glintmarch scores 0/0, snarvels scores 0, rated 0/2/0");
}

TEST_F(CompletedGamesTest, FriendlySnarvelsWithoutTheSnarvelsDefinitionIsSkipped)
{
    // The record is built before the registry is replaced, since snarvelsDefaults reads the
    // Snarvels definition from registry_.
    const GameRecord record =
        recordOf(configBytes(snarvelsTitle, gameTypeFromSettings(snarvelsDefaults())), {ann}, {0}, resultBlob({{5}}));
    // Only Glintmarch stays registered, so the friendly Snarvels record has no definition to
    // compare its settings against.
    registry_ = GameRegistry({std::make_shared<FakeGame>(glintmarchTitle)});
    ASSERT_NO_THROW(process({record}, 0, {0}));
    // The Snarvels list stays empty even though the record uses the default settings.
    EXPECT_TRUE(snarvelsHighScores_.lists()[0].empty());
}

}  // namespace
