/*
 * Checks what SkyvanesGame describes and how it starts games. This covers its setting descriptors,
 * the Empty Berth map record, the ranked matches built from default settings, and the score text
 * for health or survival time. It also checks how createRunningGame fails on a missing or unknown
 * map, or when the game is not held by a shared_ptr. The last two tests load the shipped image
 * from "data/" through ChunkedWorld. They confirm the image loads with its digest, and that spawns
 * and exits have open space and lie far apart.
 */
#include "skyvanes/SkyvanesGame.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChunkedWorld.h"
#include "ErrorOf.h"
#include "GameTitles.h"
#include "MapLookup.h"
#include "OpenSpace.h"
#include "StartRecords.h"
#include "skyvanes/RunningSkyvanes.h"

namespace {

class SkyvanesGameTest : public ::testing::Test {
protected:
    // Held by a shared_ptr because createRunningGame throws std::bad_weak_ptr on a game that is
    // not.
    std::shared_ptr<SkyvanesGame> game_ = std::make_shared<SkyvanesGame>();

    const MapInfo& map() const { return lookup(game_->maps(), SkyvanesGame::emptyBerth); }
};

TEST_F(SkyvanesGameTest, DescribesTheMapChoiceDurationAndMissileSpeed)
{
    EXPECT_EQ(game_->name(), skyvanesTitle);
    const auto& descriptors = game_->settingDescriptors();
    // The map choice comes first, followed by the two number settings.
    ASSERT_EQ(descriptors.size(), 3u);
    EXPECT_EQ(descriptors[0].name, "Map");
    EXPECT_FALSE(descriptors[0].isNumber);
    EXPECT_EQ(descriptors[0].description, "Game world to play in");
    EXPECT_EQ(descriptors[0].choices, std::vector<std::string>{"The Empty Berth"});
    EXPECT_EQ(descriptors[0].defaultChoice, "The Empty Berth");
    struct Row {
        const char* name;
        const char* description;
        int minValue, maxValue, defaultValue;
    };
    const Row rows[] = {{"Duration", "Game duration (in seconds)", 30, 600, 180},
                        {"Missile speed", "Missile thrust", 35, 70, 55}};
    // The rows start at descriptor 1, since descriptor 0 is the map choice.
    for (size_t i = 0; i < 2; ++i) {
        const SettingDescriptor& d = descriptors[i + 1];
        EXPECT_EQ(d.name, rows[i].name);
        EXPECT_TRUE(d.isNumber);
        EXPECT_EQ(d.description, rows[i].description);
        EXPECT_EQ(d.minValue, rows[i].minValue);
        EXPECT_EQ(d.maxValue, rows[i].maxValue);
        EXPECT_EQ(d.defaultValue, rows[i].defaultValue);
    }
    EXPECT_TRUE(game_->coopChallenges().empty());
    EXPECT_EQ(game_->tutorialCount(), 0);
}

TEST_F(SkyvanesGameTest, TheEmptyBerthIsTheMirroredImageWithFourSlotsOfTheirOwn)
{
    const MapInfo& berth = map();
    EXPECT_EQ(berth.imageFile, "skyvanes.png");
    EXPECT_EQ(berth.maxPlayers, 4);
    EXPECT_TRUE(berth.mirrorX && berth.mirrorY && berth.listedOther);
    EXPECT_FALSE(berth.rotate4 || berth.wrapX || berth.wrapY || berth.viewWrapX || berth.viewWrapY ||
                 berth.listedGlintmarch);
    EXPECT_EQ(berth.repeatX, 1);
    EXPECT_EQ(berth.repeatY, 1);
    const std::vector<std::pair<int32_t, int32_t>> spawns{{400, 400}, {-400, -400}, {-400, 400}, {400, -400}};
    ASSERT_EQ(berth.spawnPoints.size(), spawns.size());
    for (size_t i = 0; i < spawns.size(); ++i) {
        EXPECT_EQ(berth.spawnPoints[i].x, spawns[i].first);
        EXPECT_EQ(berth.spawnPoints[i].y, spawns[i].second);
    }
    // There is one heading per spawn point, in the same order as the points.
    EXPECT_EQ(berth.spawnHeadings, (std::vector<uint16_t>{0x2000, 0xA000, 0x6000, 0xE000}));
    // Each slot is its own team, so every game is free-for-all.
    EXPECT_EQ(berth.slotTeams, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(berth.exitPoints.size(), 4u);
    // The player limit reported for the default settings matches the map's four slots.
    EXPECT_EQ(game_->maxPlayers(game_->makeDefaultSettings()), 4);
}

TEST_F(SkyvanesGameTest, RankedMatchesPlayTheDefaultsForTwoAndFourPlayers)
{
    const auto& matches = game_->rankedMatches();
    // There is one match per fixed player count, and min and max players are equal.
    ASSERT_EQ(matches.size(), 2u);
    const GameSettings defaults = game_->makeDefaultSettings();
    const char* names[] = {"Two player", "Four player"};
    const uint16_t players[] = {2, 4};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(matches[i].name, names[i]);
        EXPECT_EQ(matches[i].minPlayers, players[i]);
        EXPECT_EQ(matches[i].maxPlayers, players[i]);
        EXPECT_EQ(matches[i].settings.strings, defaults.strings);
        EXPECT_EQ(matches[i].settings.ints, defaults.ints);
    }
    EXPECT_EQ(lookup(defaults.strings, std::string(SkyvanesGame::mapSetting)), SkyvanesGame::emptyBerth);
    EXPECT_EQ(lookup(defaults.ints, std::string(SkyvanesGame::durationSetting)), 180);
    EXPECT_EQ(lookup(defaults.ints, std::string(SkyvanesGame::missileSpeedSetting)), 55);
}

TEST_F(SkyvanesGameTest, ScoreTextGivesHealthOrSurvivalTime)
{
    struct Row {
        std::vector<int64_t> score;
        bool teamGame;
        const char* text;
    };
    // The first score entry is the remaining health, and the second is the survival time in
    // milliseconds, so 12345 shows as 12.3 seconds. A team game changes only the death wording.
    // Missing entries read as 0.
    const Row rows[] = {
        {{120, 95000}, false, "120 health remaining"},
        {{120, 95000}, true, "120 health remaining"},
        {{0, 95000}, false, "Died after 95.0 seconds"},
        {{0, 95000}, true, "All died after 95.0 seconds"},
        {{0, 12345}, false, "Died after 12.3 seconds"},
        // Scores from the lobby server may be short.
        {{}, false, "Died after 0.0 seconds"},
        {{7}, false, "7 health remaining"},
    };
    // The brief flag never changes the text.
    for (const Row& row : rows)
        for (bool brief : {false, true})
            EXPECT_EQ(game_->scoreText(row.score, row.teamGame, brief), row.text);
}

TEST_F(SkyvanesGameTest, CreatingARunningGameNeedsAKnownMapAndASharedOwner)
{
    auto startWith = [](const GameSettings& settings) { return makeStart(settings, 0, {0}, 15); };
    GameSettings noMap = game_->makeDefaultSettings();
    noMap.strings.erase(SkyvanesGame::mapSetting);
    GameSettings unknown = game_->makeDefaultSettings();
    unknown.strings[SkyvanesGame::mapSetting] = "Nowhere";
    for (const GameSettings& settings : {noMap, unknown}) {
        // A missing map key and an unknown map name both throw out_of_range with the same message.
        EXPECT_EQ(errorOf<std::out_of_range>([&] { game_->createRunningGame(startWith(settings)); }), missingKeyError);
    }
    SkyvanesGame unowned;
    EXPECT_THROW(unowned.createRunningGame(startWith(unowned.makeDefaultSettings())), std::bad_weak_ptr);
    std::unique_ptr<IRunningGame> running = game_->createRunningGame(startWith(game_->makeDefaultSettings()));
    ASSERT_NE(dynamic_cast<RunningSkyvanes*>(running.get()), nullptr);
    // The running game points back to the shared game that created it.
    EXPECT_EQ(running->game(), game_.get());
    // 180 seconds at 16666 microseconds a frame.
    EXPECT_EQ(dynamic_cast<RunningSkyvanes&>(*running).endFrame(), 10800u);
    // The missile thrust comes straight from the default missile speed setting of 55.
    EXPECT_EQ(dynamic_cast<RunningSkyvanes&>(*running).missileThrust(), 55);
}

TEST_F(SkyvanesGameTest, ShippedMapImageMatchesItsDigest)
{
    EXPECT_NE(map().expectedImageDigest, 0u);
    // The map carries a nonzero digest, and building the world from the image in data/ must not
    // throw.
    EXPECT_NO_THROW(ChunkedWorld(nullptr, 1, 0, 1, map(), "data/"));
}

// The world is the image doubled both ways, large enough that no two ships start within
// 1000 pixels of each other, and every spawn point and exit has open space for 40 pixels
// around it.
TEST_F(SkyvanesGameTest, SpawnPointsLieInOpenSpaceFarApart)
{
    constexpr int openRadius = 40;
    const ChunkedWorld world(nullptr, 1, 0, 1, map(), "data/");
    // The world is 2560 pixels square.
    ASSERT_EQ(world.width(), 2560);
    ASSERT_EQ(world.height(), 2560);
    // Compared as a squared distance, so 1000 pixels becomes 1000000.
    EXPECT_GE(closestSpawnsDistanceSquared(world, map().spawnPoints), 1000 * 1000);
    std::vector<MapPoint> points = map().spawnPoints;
    points.insert(points.end(), map().exitPoints.begin(), map().exitPoints.end());
    for (const MapPoint point : points) {
        // Map points are resolved onto the world first, since spawn coordinates can be negative.
        const MapPoint at = resolvedOn(world, point);
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        // No solid pixel may lie within 40 pixels of any spawn or exit.
        EXPECT_EQ(solidPixelsWithin(world, at, openRadius), 0);
    }
}

}  // namespace
