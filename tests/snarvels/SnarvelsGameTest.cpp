/*
 * Tests SnarvelsGame and the RunningSnarvels it creates. It covers the settings offered with their
 * ranges, the ranked matches, the score text, and how the shipped map seats up to four players. It
 * also covers the lengths and frames a default game starts with, and the messages that refuse
 * start records it cannot play. Each test gets a fresh game built from the shipped data folder;
 * the refusal cases build RunningSnarvels directly on the fixture's arena map.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "GameStartInfo.h"
#include "GameTitles.h"
#include "MapLookup.h"
#include "OpenSpace.h"
#include "SnarvelsFixture.h"
#include "snarvels/RunningSnarvels.h"
#include "snarvels/SnarvelsGame.h"

using namespace snarvels_test;

namespace {

class SnarvelsGameTest : public ::testing::Test {
protected:
    // Google Test builds a new fixture per test, so no test sees another's game.
    std::shared_ptr<SnarvelsGame> game_ = std::make_shared<SnarvelsGame>(shippedDataFolder());
};

TEST_F(SnarvelsGameTest, OffersItsSettingsWithTheirRangesAndDefaults)
{
    EXPECT_EQ(game_->name(), snarvelsTitle);
    struct Expected {
        const char* name;
        const char* description;
        int minValue, maxValue, defaultValue;
    };
    // These are the numeric settings in descriptor order after the map choice, which takes index
    // 0, so numbers[i] is matched with descriptors[i + 1].
    const Expected numbers[] = {
        {"Duration", "Game duration (in seconds)", 30, 600, 120},
        {"Start length", "Start length for snarvels (in world pixels)", 300, 1200, 500},
        {"Grow by", "Growth on eating food (in world pixels)", 50, 500, 200},
        {"Collision penalty", "Tail loss on bounce (up to world pixels, speed dependent)", 0, 100, 60},
    };
    const std::vector<SettingDescriptor>& descriptors = game_->settingDescriptors();
    // One map choice plus the four numbers.
    ASSERT_EQ(descriptors.size(), 5u);
    EXPECT_EQ(descriptors[0].name, "Map");
    EXPECT_FALSE(descriptors[0].isNumber);
    EXPECT_EQ(descriptors[0].choices, std::vector<std::string>{"The Empty Berth"});
    EXPECT_EQ(descriptors[0].defaultChoice, "The Empty Berth");
    for (size_t i = 0; i < std::size(numbers); ++i) {
        SCOPED_TRACE(numbers[i].name);
        const SettingDescriptor& d = descriptors[i + 1];
        EXPECT_EQ(d.name, numbers[i].name);
        EXPECT_EQ(d.description, numbers[i].description);
        EXPECT_TRUE(d.isNumber);
        EXPECT_EQ(d.minValue, numbers[i].minValue);
        EXPECT_EQ(d.maxValue, numbers[i].maxValue);
        EXPECT_EQ(d.defaultValue, numbers[i].defaultValue);
    }
    EXPECT_TRUE(game_->coopChallenges().empty());
    EXPECT_EQ(game_->tutorialCount(), 0u);
}

TEST_F(SnarvelsGameTest, RankedMatchesPlayTheDefaultsOnTheOnlyMap)
{
    const std::vector<Challenge>& matches = game_->rankedMatches();
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].name, "Two player");
    EXPECT_EQ(matches[0].minPlayers, 2u);
    EXPECT_EQ(matches[0].maxPlayers, 2u);
    EXPECT_EQ(matches[1].name, "Four player");
    EXPECT_EQ(matches[1].minPlayers, 4u);
    EXPECT_EQ(matches[1].maxPlayers, 4u);
    const GameSettings defaults = game_->makeDefaultSettings();
    for (const Challenge& match : matches) {
        // Both ranked matches must use exactly the default settings, ints and strings alike.
        EXPECT_EQ(match.settings.ints, defaults.ints);
        EXPECT_EQ(match.settings.strings, defaults.strings);
    }
    // The default map seats four players, each slot on a team of its own.
    EXPECT_EQ(game_->maxPlayers(defaults), 4);
    EXPECT_EQ(game_->slotTeams(defaults), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(SnarvelsGameTest, ScoreTextReadsScoreAndTailLength)
{
    // The second flag leaves the text as it is, the third reduces it to the score alone, and an
    // empty score reads as zeros.
    EXPECT_EQ(game_->scoreText({3000, 512}, false, false), "Score 3000, tail length 512");
    EXPECT_EQ(game_->scoreText({3000, 512}, true, false), "Score 3000, tail length 512");
    EXPECT_EQ(game_->scoreText({3000, 512}, false, true), "3000");
    EXPECT_EQ(game_->scoreText({}, false, false), "Score 0, tail length 0");
}

// The shipped map image matches its digest (the world is made from it), and every slot
// starts, heads off and has its exit in the open: 40 pixels of open space round every
// spawn point and exit, no two spawn points within 1000 pixels, and no head bounces in
// its first second.
TEST_F(SnarvelsGameTest, ShippedMapSeatsEveryPlayerInFreeSpace)
{
    constexpr int openRadius = 40;
    // Four players in the first slots, local player 0, with an input delay of 1 frame.
    std::unique_ptr<IRunningGame> running =
        game_->createRunningGame(makeStart(game_->makeDefaultSettings(), 0, firstSlots(4), 1));
    auto& snarvels = dynamic_cast<RunningSnarvels&>(*running);
    const ChunkedWorld& world = snarvels.world();
    EXPECT_EQ(world.width(), 2560);
    EXPECT_EQ(world.height(), 2560);
    const MapInfo& map = lookup(game_->maps(), SnarvelsGame::emptyBerth);
    // No two spawn points may be closer than 1000 pixels, compared as squared distance against
    // 1000 * 1000.
    EXPECT_GE(closestSpawnsDistanceSquared(world, map.spawnPoints), 1000 * 1000);
    const MapPoint expectedExits[] = {{300, 300}, {2259, 2259}, {2259, 300}, {300, 2259}};
    const MapPoint expectedSpawns[] = {{500, 500}, {2059, 2059}, {2059, 500}, {500, 2059}};
    const CollisionBitmap& hull = snarvels.hull();
    for (size_t slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        const MapPoint exit = snarvels.exits()[slot];
        EXPECT_EQ(exit.x, expectedExits[slot].x);
        EXPECT_EQ(exit.y, expectedExits[slot].y);
        EXPECT_FALSE(hull.isSolid(exit.x, exit.y));
        EXPECT_EQ(solidPixelsWithin(world, exit, openRadius), 0);
        const MapPoint spawn = expectedSpawns[slot];
        EXPECT_EQ(solidPixelsWithin(world, spawn, openRadius), 0);
        // A copy, so stepping it below leaves the game's own head untouched.
        SnarvelState head = snarvels.snarvels()[slot];
        EXPECT_EQ(head.position, at(spawn.x, spawn.y));
        EXPECT_EQ(isqrt64(head.velocity), 1023);
        for (int frame = 0; frame < 60; ++frame) {
            // Sixty unsteered steps; a nonzero bounceCooldown on any of them means the head
            // bounced.
            snarvels.stepSnarvel(head, false, false, nullptr);
            ASSERT_EQ(head.bounceCooldown, 0) << "frame " << frame;
        }
    }
}

// Left unsteered, the heads of a game of any size neither bounce nor cross a body in
// their first three seconds: every body keeps its whole start length.
TEST_F(SnarvelsGameTest, UnsteeredHeadsKeepTheirStartLengthForThreeSeconds)
{
    constexpr uint32_t threeSeconds = 3000000;
    const GameSettings settings = game_->makeDefaultSettings();
    // The setting is in world pixels, scaled by 256 to the fixed point the bodies use, so the
    // default 500 gives 128000.
    const int32_t startLength = settings.ints.at(SnarvelsGame::startLengthSetting) * pixel;
    for (size_t players : {size_t{2}, size_t{3}, size_t{4}}) {
        SCOPED_TRACE(std::to_string(players) + " players");
        std::unique_ptr<IRunningGame> running =
            game_->createRunningGame(makeStart(settings, 0, firstSlots(players), 1));
        auto& snarvels = dynamic_cast<RunningSnarvels&>(*running);
        // One empty order per player, every frame.
        const FrameOrders noOrders(players);
        // Three seconds' worth of frames at the game's frame period.
        for (uint32_t frame = 0; frame < threeSeconds / framePeriodMicros; ++frame) {
            snarvels.frameAdvance(noOrders, {});
            // The current length starts at 0 and grows towards the target, so only the target can
            // show a loss of tail this early.
            for (size_t player = 0; player < players; ++player)
                ASSERT_GE(snarvels.bodies()[player].targetLength(), startLength)
                    << "player " << player << ", frame " << frame;
        }
    }
}

TEST_F(SnarvelsGameTest, DefaultGamePlaysTwoMinutesWithItsLengths)
{
    std::unique_ptr<IRunningGame> running =
        game_->createRunningGame(makeStart(game_->makeDefaultSettings(), 0, firstSlots(2), 15));
    const auto& snarvels = dynamic_cast<RunningSnarvels&>(*running);
    // The default 120 seconds give an end frame of 7200.
    EXPECT_EQ(snarvels.endFrame(), 7200u);
    // Both are world pixels times 256: 200 and 60.
    EXPECT_EQ(snarvels.growBy(), 200 * 256);
    EXPECT_EQ(snarvels.collisionPenalty(), 60 * 256);
    // Every body starts as a single point of length 0, with a target of 500 * 256 = 128000 to grow
    // into.
    for (const SnarvelBody& body : snarvels.bodies()) {
        EXPECT_EQ(body.points().size(), 1u);
        EXPECT_EQ(body.targetLength(), 128000);
        EXPECT_EQ(body.currentLength(), 0);
    }
    // The running game's frame count starts at the input delay of 15.
    EXPECT_EQ(running->currentFrame(), 15u);
}

TEST_F(SnarvelsGameTest, StartRecordsTheGameCannotPlayAreRefused)
{
    const GameSettings defaults = game_->makeDefaultSettings();
    // A copy of the defaults with one number changed.
    auto withInt = [&](const char* name, int32_t value) {
        GameSettings settings = defaults;
        settings.ints[name] = value;
        return settings;
    };
    GameSettings withoutGrowBy = defaults;
    withoutGrowBy.ints.erase(SnarvelsGame::growBySetting);
    MapInfo sharedTeams = Arena::map();
    // Slots 1 and 2 are both on team 1.
    sharedTeams.slotTeams = {0, 1, 1, 3};
    MapInfo missingExit = Arena::map();
    // Slot 3 is put on team 4, which has no exit among the four.
    missingExit.slotTeams = {0, 1, 2, 4};
    MapInfo fewSpawns = Arena::map();
    // Only slots 0 and 1 keep a spawn point.
    fewSpawns.spawnPoints.resize(2);

    struct Case {
        const char* name;
        std::function<void()> make;
        const char* error;
    };
    auto arenaWith = [&](GameSettings settings, std::vector<uint16_t> slots, MapInfo map, uint64_t period = 16666) {
        // Captures settings, slots and map by copy, so the returned maker still holds them after
        // this call returns; this is captured for game_.
        return [=, this] {
            GameStartInfo start = makeStart(settings, 0, slots, 1);
            start.framePeriodMicros = period;
            // Construction alone is tested: a refused start throws from the constructor, and the
            // temporary is never used.
            RunningSnarvels(game_, start, map, arena().folder());
        };
    };
    // Each number lies just outside its range: 29 below 30, 1201 above 1200, 49 below 50 and -1
    // below 0.
    const Case cases[] = {
        {"duration below its range", arenaWith(withInt(SnarvelsGame::durationSetting, 29), {0}, Arena::map()),
         "Setting \"Duration\" is out of range: 29"},
        {"start length above its range", arenaWith(withInt(SnarvelsGame::startLengthSetting, 1201), {0}, Arena::map()),
         "Setting \"Start length\" is out of range: 1201"},
        {"growth below its range", arenaWith(withInt(SnarvelsGame::growBySetting, 49), {0}, Arena::map()),
         "Setting \"Grow by\" is out of range: 49"},
        {"penalty below its range", arenaWith(withInt(SnarvelsGame::collisionPenaltySetting, -1), {0}, Arena::map()),
         "Setting \"Collision penalty\" is out of range: -1"},
        {"no frame period", arenaWith(defaults, {0}, Arena::map(), 0), "A game needs a frame period"},
        {"slots sharing a team", arenaWith(defaults, {0, 1, 2}, sharedTeams, 16666),
         "Players share team 1 on the map The Empty Berth, but every snarvel needs an exit of its own"},
        {"a team without an exit", arenaWith(defaults, {3}, missingExit, 16666),
         "Player slot 3 has no exit on the map The Empty Berth"},
        {"a slot without a spawn point", arenaWith(defaults, {0, 2}, fewSpawns, 16666),
         "Player slot 2 does not exist on the map The Empty Berth"},
        {"a slot the shipped map lacks",
         [&] {
             // The shipped map seats slots 0 to 3, so slot 4 is refused through createRunningGame
             // as well.
             game_->createRunningGame(makeStart(defaults, 0, {0, 4}, 1));
         },
         "Player slot 4 does not exist on the map The Empty Berth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each maker must throw with exactly this message.
        EXPECT_EQ(errorOf(c.make), c.error);
    }

    // A setting that is absent altogether must fail with std::out_of_range and the missing-key
    // message, not with a range message.
    EXPECT_EQ(errorOf<std::out_of_range>(arenaWith(withoutGrowBy, {0}, Arena::map())), missingKeyError)
        << "without \"Grow by\"";
}

}  // namespace
