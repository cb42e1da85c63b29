/*
 * Checks RunningSkyvanes, the running match. Each frameAdvance takes every player's orders as they
 * reach the shared simulation, plus the local player's own orders, which the predicted ship and
 * predicted missiles act on at once, delay frames ahead of the shared state. Construction checks
 * the settings first, then the map, places the ships by slot and starts at frame delay. The
 * result, with its scores and state checksum, comes from the shared ships and missiles, so clients
 * with the same orders agree whatever they predict or draw. The arrange accessors set state
 * directly, and a display fixture drives input, zoom, camera and drawing through an SDL app.
 */
#include "skyvanes/RunningSkyvanes.h"
#include "ErrorOf.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "GameResult.h"
#include "SkyvanesFixture.h"
#include "skyvanes/SkyvanesOrders.h"
#include "skyvanes/SkyvanesTuning.h"

using namespace skyvanes_test;

namespace {

constexpr uint8_t lockAndFire = lockBit | fireBit;

class RunningSkyvanesTest : public ::testing::Test {
protected:
    // duration becomes the Duration setting; the end frame comes out at 60 times it, so 180 gives
    // 10800 and 30 gives 1800.
    std::unique_ptr<RunningSkyvanes> start(size_t players, int local, uint8_t delay, int duration = 180)
    {
        return makeRunning(game_, makeStart(settingsWith(*game_, duration), local, firstSlots(players), delay));
    }

    // Two players with ship 1 starting 315 pixels straight ahead of ship 0, where ship 0's
    // lock search finds it; on the shipped map they start far out of each other's reach.
    std::unique_ptr<RunningSkyvanes> startWithTargetAhead(int local, uint8_t delay)
    {
        MapInfo map = berth();
        map.spawnPoints[1] = targetAhead;
        return std::make_unique<RunningSkyvanes>(
            game_, makeStart(settingsWith(*game_, 180), local, firstSlots(2), delay), map);
    }

    static constexpr MapPoint targetAhead{623, 623};

    // frames steps without orders.
    static void idle(RunningSkyvanes& game, int frames)
    {
        for (int i = 0; i < frames; ++i)
            game.frameAdvance(FrameOrders(game.ships().size()), {});
    }

    // One step in which only `player` has an order of its own, arriving at once.
    static void orderNow(RunningSkyvanes& game, size_t player, uint8_t byte, bool echo)
    {
        FrameOrders orders(game.ships().size());
        orders[player] = {byte};
        // echo decides whether the same byte also arrives as the local player's own order and acts
        // on the predicted ship in the same step.
        game.frameAdvance(orders, echo ? PlayerOrders{byte} : PlayerOrders{});
    }

    static GameResult resultOf(RunningSkyvanes& game)
    {
        GameResult result;
        game.result(result);
        return result;
    }

    const MapInfo& berth() const { return lookup(game_->maps(), SkyvanesGame::emptyBerth); }

    // Created per test. The display fixture hides this name with its own game_ and reaches this
    // one as RunningSkyvanesTest::game_.
    std::shared_ptr<SkyvanesGame> game_ = std::make_shared<SkyvanesGame>();
};

// Positions are fixed-point with 256 units per pixel, as the spawn expectations use.
FixedVector pixels(int32_t x, int32_t y)
{
    return {x * 256, y * 256};
}

TEST_F(RunningSkyvanesTest, ShipsStartAtTheirSlotsSpawnsAfterThePreRun)
{
    testing::internal::CaptureStdout();
    auto game = start(4, 2, 15);
    const std::string output = testing::internal::GetCapturedStdout();
    // Construction prints how long expandByRadius took; the output must start with that text and
    // end in seconds.
    EXPECT_EQ(output.rfind("expandByRadius took ", 0), 0u) << output;
    EXPECT_NE(output.find(" seconds\n"), std::string::npos);

    // The game starts at frame delay, here 15, and with the 180 setting it ends at 10800.
    EXPECT_EQ(game->currentFrame(), 15u);
    EXPECT_EQ(game->endFrame(), 10800u);
    EXPECT_EQ(game->missileThrust(), 55);
    const FixedVector spawns[] = {pixels(400, 400), pixels(2159, 2159), pixels(2159, 400), pixels(400, 2159)};
    const uint16_t headings[] = {0x2000, 0xA000, 0x6000, 0xE000};
    ASSERT_EQ(game->ships().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const ShipState& ship = game->ships()[i];
        EXPECT_EQ(ship.position, spawns[i]);
        EXPECT_EQ(ship.heading, headings[i]);
        EXPECT_EQ(ship.velocity, (FixedVector{0, 0}));
        EXPECT_EQ(ship.health, SkyvanesTuning::shipHealth);
        EXPECT_EQ(ship.missiles, SkyvanesTuning::maxMissiles);
        EXPECT_FALSE(ship.lockTarget || ship.deathFrame);
    }
    // The predicted ship belongs to local player 2, so it sits at spawn 2.
    EXPECT_EQ(game->predictedShip().position, spawns[2]);
    // The history starts full, with 60 entries cycling through the four spawns in ship order.
    ASSERT_EQ(game->positionHistory().size(), 60u);
    for (size_t i = 0; i < 60; ++i)
        EXPECT_EQ(game->positionHistory()[i], spawns[i % 4]);
    EXPECT_FALSE(game->terrain().isSolid(400, 400));
    EXPECT_TRUE(game->terrain().isSolid(0, 0));
    EXPECT_TRUE(game->hull().isSolid(20, 500));
}

TEST_F(RunningSkyvanesTest, HeadingsGoByPlayerIndexAndPositionsBySlot)
{
    auto game = makeRunning(game_, makeStart(game_->makeDefaultSettings(), 0, {3, 1}, 1));
    // Player 0 stands on slot 3's spawn but keeps player 0's heading 0x2000, so position follows
    // the slot and heading follows the index.
    EXPECT_EQ(game->ships()[0].position, pixels(400, 2159));
    EXPECT_EQ(game->ships()[0].heading, 0x2000);
    EXPECT_EQ(game->ships()[1].position, pixels(2159, 2159));
    EXPECT_EQ(game->ships()[1].heading, 0xA000);
}

TEST_F(RunningSkyvanesTest, RefusesStartDataItCannotPlay)
{
    const GameSettings defaults = game_->makeDefaultSettings();
    for (const char* name : {SkyvanesGame::durationSetting, SkyvanesGame::missileSpeedSetting}) {
        GameSettings missing = defaults;
        // A missing key comes out as std::out_of_range carrying the message in missingKeyError.
        missing.ints.erase(name);
        EXPECT_EQ(errorOf<std::out_of_range>([&] { makeRunning(game_, makeStart(missing, 0, {0}, 1)); }),
                  missingKeyError)
            << name;
    }
    struct Bad {
        const char* name;
        int value;
    };
    // Duration must lie in 30 to 600 and missile speed in 35 to 70; one past either end is
    // refused.
    for (Bad bad : {Bad{SkyvanesGame::durationSetting, 29}, Bad{SkyvanesGame::durationSetting, 601},
                    Bad{SkyvanesGame::missileSpeedSetting, 34}, Bad{SkyvanesGame::missileSpeedSetting, 71}}) {
        GameSettings settings = defaults;
        settings.ints[bad.name] = bad.value;
        EXPECT_THROW(makeRunning(game_, makeStart(settings, 0, {0}, 1)), std::runtime_error) << bad.name;
    }

    GameStartInfo noPeriod = makeStart(defaults, 0, {0}, 1);
    noPeriod.framePeriodMicros = 0;
    EXPECT_THROW(makeRunning(game_, noPeriod), std::runtime_error);

    // Too few spawn points or headings for the players is an error, but an empty heading list
    // falls back to heading 0x4000.
    MapInfo fewSpawns = berth();
    fewSpawns.spawnPoints.resize(1);
    EXPECT_THROW(RunningSkyvanes(game_, makeStart(defaults, 0, {0, 1}, 1), fewSpawns), std::runtime_error);
    MapInfo fewHeadings = berth();
    fewHeadings.spawnHeadings.resize(1);
    EXPECT_THROW(RunningSkyvanes(game_, makeStart(defaults, 0, {0, 1}, 1), fewHeadings), std::runtime_error);
    MapInfo noHeadings = berth();
    noHeadings.spawnHeadings.clear();
    RunningSkyvanes upwards(game_, makeStart(defaults, 0, {0, 1}, 1), noHeadings);
    EXPECT_EQ(upwards.ships()[1].heading, 0x4000);
}

TEST_F(RunningSkyvanesTest, ReadsItsSettingsBeforeItsMap)
{
    MapInfo noImage = berth();
    noImage.imageFile = "missing.png";
    const GameSettings defaults = game_->makeDefaultSettings();
    GameSettings withoutDuration = defaults;
    withoutDuration.ints.erase(SkyvanesGame::durationSetting);
    struct Case {
        const char* what;
        GameSettings settings;
        std::string error;
    };
    // Each case fails on its setting even though the map image is missing, so settings are checked
    // before the map. The defaults alone still fail, on the image.
    const Case cases[] = {
        {"without a duration", withoutDuration, missingKeyError},
        {"with too short a duration", settingsWith(*game_, 29), "Setting \"Duration\" is out of range: 29"},
        {"with too slow a missile", settingsWith(*game_, 180, 34), "Setting \"Missile speed\" is out of range: 34"},
    };
    auto make = [&](const GameSettings& settings) {
        return errorOf<std::exception>([&] { RunningSkyvanes(game_, makeStart(settings, 0, {0}, 1), noImage); });
    };
    for (const Case& c : cases)
        EXPECT_EQ(make(c.settings), c.error) << c.what;
    EXPECT_NE(make(defaults), "no error");
}

TEST_F(RunningSkyvanesTest, SpawnPointsFarOutWrapIn32Bits)
{
    struct Case {
        MapPoint spawn;
        FixedVector position;
    };
    // Map coordinates times 256 wrap in 32 bits: 8388608 * 256 = 2^31 becomes INT32_MIN, and
    // 9000000 * 256 = 2304000000 becomes -1990967296. In the last case -8997441 * 256 =
    // -2303344896 wraps to 1991622400.
    const Case cases[] = {
        {{8388607, 8388608}, {2147483392, INT32_MIN}},
        {{9000000, 500}, {-1990967296, 128000}},
        // Counted from the far edge, -9000000 is -8997441.
        {{500, -9000000}, {128000, 1991622400}},
    };
    for (const Case& c : cases) {
        MapInfo farOut = berth();
        farOut.spawnPoints[0] = c.spawn;
        const RunningSkyvanes game(game_, makeStart(game_->makeDefaultSettings(), 0, {0}, 1), farOut);
        EXPECT_EQ(game.ships()[0].position, c.position) << c.spawn.x << ", " << c.spawn.y;
    }
}

TEST_F(RunningSkyvanesTest, SurvivalTimeIsTheFrameTimesThePeriodInUnsigned64Bits)
{
    constexpr uint64_t halfRange = uint64_t{1} << 63;
    struct Case {
        const char* what;
        uint64_t framePeriod;
        uint8_t delay;
        std::optional<uint32_t> deathFrame;
        int64_t millis;
    };
    // Survival milliseconds are frame times period divided by 1000, with the product in unsigned
    // 64 bits. With the main loop's period, 15 frames give 15 * 16666 / 1000 = 249. UINT64_MAX * 2
    // wraps to 2^64 - 2 before the division. A death frame of 0x80000000 counts as -2^31, and
    // -2^31 * 16666 wraps to 2^64 - 35789962477568, which over 1000 gives 18446708283747074.
    const Case cases[] = {
        {"the main loop's period", framePeriodMicros, 15, std::nullopt, 249},
        {"a period of 2^63 microseconds", halfRange, 1, std::nullopt, 9223372036854775},
        {"a product past 2^64", UINT64_MAX, 2, std::nullopt, 18446744073709551},
        {"a death frame past 2^31, a negative 32-bit value", framePeriodMicros, 1, 0x80000000u, 18446708283747074},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameStartInfo start = makeStart(game_->makeDefaultSettings(), 0, {0}, c.delay);
        start.framePeriodMicros = c.framePeriod;
        auto game = makeRunning(game_, start);
        if (c.deathFrame) {
            game->arrangeShips()[0].health = 0;
            game->arrangeShips()[0].deathFrame = c.deathFrame;
        }
        const GameResult result = resultOf(*game);
        ASSERT_EQ(result.teamScores.size(), 1u);
        // Each team's scores are health followed by survival milliseconds, as the {500, ...}
        // expectations below show.
        EXPECT_EQ(result.teamScores[0][1], c.millis);
    }
}

TEST_F(RunningSkyvanesTest, EndsWhenTimeIsUpOrAtMostOneShipKeepsItsHealth)
{
    struct Case {
        const char* name;
        size_t players;
        std::vector<size_t> wrecked;
        bool endsAtOnce;
    };
    // The game ends one frame later once at most one ship keeps its health, a lone player
    // included; with two of three still alive it runs on to 10800.
    const Case cases[] = {
        {"alone and wrecked", 1, {0}, true},
        {"one of two wrecked", 2, {1}, true},
        {"two of three wrecked", 3, {0, 2}, true},
        {"one of three wrecked", 3, {1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = start(c.players, 0, 1);
        for (size_t k : c.wrecked)
            game->arrangeShips()[k].health = 0;
        const uint32_t frame = game->currentFrame();
        idle(*game, 1);
        // A wrecked ship's death frame is the frame the step began on, and the end frame becomes
        // the next one.
        EXPECT_EQ(game->endFrame(), c.endsAtOnce ? frame + 1 : 10800u);
        EXPECT_EQ(game->isFinished(), c.endsAtOnce);
        for (size_t k : c.wrecked)
            EXPECT_EQ(game->ships()[k].deathFrame, std::optional<uint32_t>(frame));
    }

    auto timed = start(2, 0, 3, 30);
    EXPECT_EQ(timed->endFrame(), 1800u);
    // isFinishedAfterDelay turns true delay frames after the end frame: 1800 + 3 = 1803.
    while (!timed->isFinishedAfterDelay())
        idle(*timed, 1);
    EXPECT_EQ(timed->currentFrame(), 1803u);
    const GameResult result = resultOf(*timed);
    EXPECT_EQ(result.frame, 1803u);
    // Everybody survived the whole game: its frames in milliseconds.
    EXPECT_EQ(result.teamScores,
              (std::vector<std::vector<int64_t>>{{500, 1803 * 16666 / 1000}, {500, 1803 * 16666 / 1000}}));
}

TEST_F(RunningSkyvanesTest, EndNowNeverMovesTheEndBack)
{
    auto game = start(1, 0, 2);
    idle(*game, 10);
    // The start at frame 2 plus 10 idle frames puts the game at 12, and endNow ends it there. The
    // game counts as finished after delay two frames later, and a second endNow at 14 leaves the
    // end at 12.
    game->endNow();
    EXPECT_EQ(game->endFrame(), 12u);
    EXPECT_TRUE(game->isFinished());
    EXPECT_FALSE(game->isFinishedAfterDelay());
    idle(*game, 2);
    game->endNow();
    EXPECT_EQ(game->endFrame(), 12u);
    EXPECT_TRUE(game->isFinishedAfterDelay());
    EXPECT_FALSE(game->evaluateCondition("order_applies 1,2 block"));
}

TEST_F(RunningSkyvanesTest, ResultScoresHealthAndSurvivalAndHashesOnlySharedState)
{
    auto first = start(2, 0, 2);
    auto second = start(2, 1, 2);
    for (RunningSkyvanes* game : {first.get(), second.get()}) {
        game->arrangeShips()[1].health = 0;
        idle(*game, 1);
    }
    // Whatever the predicted ship and missiles do, the shared state decides.
    first->arrangePredictedShip().velocity = {900, 900};
    first->arrangePredictedMissiles().push_back(MissileState{});
    idle(*first, 3);
    idle(*second, 3);
    const GameResult a = resultOf(*first);
    const GameResult b = resultOf(*second);
    // Frame 6 is the start at 2 plus four steps. Ship 1 died on frame 2, so it scores 0 health and
    // 2 * 16666 / 1000 = 33 ms, against 99 ms for ship 0.
    EXPECT_EQ(a.frame, 6u);
    EXPECT_EQ(a.teamScores, (std::vector<std::vector<int64_t>>{{500, 6 * 16666 / 1000}, {0, 2 * 16666 / 1000}}));
    // first plays as player 0 and second as player 1, yet their encoded results must match byte
    // for byte.
    EXPECT_EQ(encodeGameResult(a), encodeGameResult(b));

    // Every shared field counts: a held key, a lock, a missile in flight.
    auto run = [this](int change) {
        auto game = start(2, 0, 2);
        if (change == 1)
            game->arrangeShips()[0].keys = turnLeftBit;
        else if (change == 2)
            game->arrangeShips()[0].lockTarget = 1;
        else if (change == 3)
            game->arrangeMissiles().push_back(MissileState{pixels(500, 500), {10, 0}, 0, 0, 1, 2, 0, {}, 0});
        idle(*game, 3);
        return resultOf(*game).stateChecksum;
    };
    const uint64_t unchanged = run(0);
    for (int change = 1; change <= 3; ++change)
        EXPECT_NE(run(change), unchanged) << change;
}

TEST_F(RunningSkyvanesTest, OrderBytesSetTheHeldKeysUntilTheNextOrder)
{
    auto game = start(2, 0, 1);
    // Only key bits stay held: the 0xC0 bits of the byte do not show up in keys. The keys then
    // persist through the empty orders of the following frames.
    orderNow(*game, 1, 0xC0 | thrustBit | turnLeftBit, false);
    EXPECT_EQ(game->ships()[1].keys, thrustBit | turnLeftBit);
    idle(*game, 5);
    EXPECT_EQ(game->ships()[1].keys, thrustBit | turnLeftBit);
    EXPECT_EQ(game->ships()[0].keys, 0);
    EXPECT_NE(game->ships()[1].velocity, (FixedVector{0, 0}));
    // Bytes after the first are ignored.
    FrameOrders orders(2);
    // Only the first byte of a player's orders counts.
    orders[1] = {brakeBit, thrustBit, 0xFF};
    game->frameAdvance(orders, {});
    EXPECT_EQ(game->ships()[1].keys, brakeBit);
}

TEST_F(RunningSkyvanesTest, FiringNeedsALockAndAMissile)
{
    auto game = start(2, 0, 1);
    orderNow(*game, 0, fireBit, true);
    EXPECT_TRUE(game->missiles().empty());
    EXPECT_TRUE(game->predictedMissiles().empty());
    EXPECT_EQ(game->ships()[0].missiles, 40);

    // The lock is set on both the shared and the predicted ship and the missiles are set to zero,
    // so empty lists show the missile count alone stops the shot.
    game->arrangeShips()[0].lockTarget = 1;
    game->arrangePredictedShip().lockTarget = 1;
    game->arrangeShips()[0].missiles = 0;
    game->arrangePredictedShip().missiles = 0;
    orderNow(*game, 0, fireBit, true);
    EXPECT_TRUE(game->missiles().empty());
    EXPECT_TRUE(game->predictedMissiles().empty());
}

// Player 0 locks onto player 1 and fires at once; the order reaches the shared state
// delayFrames frames later. The shot and its predicted copy leave with the same jitter.
TEST_F(RunningSkyvanesTest, ALockedShotLeavesTwiceWithTheSameJitter)
{
    const uint8_t delay = 4;
    auto shooter = startWithTargetAhead(0, delay);
    auto target = startWithTargetAhead(1, delay);
    std::vector<PlayerOrders> sent;
    const uint32_t firstFrame = shooter->currentFrame();
    for (int step = 0; step < 6; ++step) {
        // sent records the shooter's own orders. From step delay on, each one is handed in again
        // as shared orders delay steps later, as the network would bring it, and both clients get
        // the same shared orders.
        const PlayerOrders own = step == 0 ? PlayerOrders{lockAndFire} : PlayerOrders{};
        sent.push_back(own);
        FrameOrders orders(2);
        if (step >= delay)
            orders[0] = sent[static_cast<size_t>(step - delay)];
        shooter->frameAdvance(orders, own);
        target->frameAdvance(orders, {});
        if (step == 0) {
            EXPECT_EQ(shooter->predictedShip().lockTarget, std::optional<uint16_t>(1));
            ASSERT_EQ(shooter->predictedMissiles().size(), 1u);
            EXPECT_EQ(shooter->predictedMissiles()[0].launchFrame, firstFrame);
            // It fired its 40th missile before the first reload of the game.
            EXPECT_EQ(shooter->predictedShip().missiles, 40);
            EXPECT_EQ(shooter->lockSearchFrame(), std::optional<uint32_t>(firstFrame));
            EXPECT_TRUE(shooter->missiles().empty());
        }
    }
    ASSERT_EQ(shooter->missiles().size(), 1u);
    const MissileState& shot = shooter->missiles()[0];
    EXPECT_EQ(shot.owner, 0);
    EXPECT_EQ(shot.target, 1);
    // The shared shot launches when the order reaches the shared state, firstFrame + delay, and
    // takes one missile from the shared count.
    EXPECT_EQ(shot.launchFrame, firstFrame + delay);
    EXPECT_EQ(shooter->ships()[0].lockTarget, std::optional<uint16_t>(1));
    EXPECT_EQ(shooter->ships()[0].missiles, 39);
    // Both copies left the same still ship with the jitter of the shared launch frame.
    const FixedVector jitter = hashPair(firstFrame + delay, 0);
    EXPECT_EQ(shot.velocity, jitter);
    // The ship is still, so the missile's velocity is the jitter alone and it starts two jitters
    // ahead of the ship.
    EXPECT_EQ(shot.position, shooter->ships()[0].position + (FixedVector{jitter.x * 2, jitter.y * 2}));
    // The target's client shows the incoming shot ahead, in its predicted list.
    ASSERT_EQ(target->predictedMissiles().size(), 1u);
    EXPECT_EQ(target->predictedMissiles()[0].target, 1);
    EXPECT_EQ(target->missiles().size(), 1u);
    GameResult a;
    GameResult b;
    shooter->result(a);
    target->result(b);
    // Both clients saw the same shared orders, so their checksums agree.
    EXPECT_EQ(a.stateChecksum, b.stateChecksum);
}

TEST_F(RunningSkyvanesTest, SharedLockSearchLooksAtTheShipsAsTheyWereDelayFramesAgo)
{
    auto game = startWithTargetAhead(0, 3);
    // Ship 1 moved away just now: the history still has it ahead of ship 0.
    game->arrangeShips()[1].position = pixels(100, 900);
    // collectTargets(true) reads the history from delay frames ago, and false reads the ships as
    // they are now; the shared lock taken by orderNow goes by the history.
    EXPECT_TRUE(game->collectTargets(true).positions[1] == pixels(targetAhead.x, targetAhead.y));
    EXPECT_TRUE(game->collectTargets(false).positions[1] == pixels(100, 900));
    orderNow(*game, 0, lockBit, false);
    EXPECT_EQ(game->ships()[0].lockTarget, std::optional<uint16_t>(1));

    game->arrangeShips()[1].deathFrame = 1;
    // A ship with a death frame is left out of the search.
    EXPECT_TRUE(game->collectTargets(true).excluded[1]);
}

TEST_F(RunningSkyvanesTest, ARemovedMissileIsReplacedByTheLastAndEachMovesOnce)
{
    auto game = start(2, 0, 1);
    const FixedVector target = game->ships()[1].position;
    MissileState hitting;
    hitting.position = target + FixedVector{100, 0};
    hitting.age = 30;
    hitting.target = 1;
    MissileState second;
    second.position = pixels(500, 500);
    second.velocity = {10, 0};
    second.age = 5;
    second.target = 1;
    MissileState third = second;
    third.position = pixels(500, 600);
    third.age = 10;
    game->arrangeMissiles() = {hitting, second, third};
    // hitting lies 100 units from ship 1 and hits it. The last missile moves into the freed slot
    // and still advances exactly once, so third comes first at age 11 and second keeps slot 1 at
    // age 6. Ship 1 drops to 460 health and is pushed.
    game->advanceMissiles(game->arrangeMissiles(), false);
    ASSERT_EQ(game->missiles().size(), 2u);
    EXPECT_EQ(game->missiles()[0].age, 11u);
    EXPECT_EQ(game->missiles()[0].position, pixels(500, 600) + (FixedVector{10, 0}));
    EXPECT_EQ(game->missiles()[1].age, 6u);
    EXPECT_EQ(game->ships()[1].health, 460);
    EXPECT_NE(game->ships()[1].velocity, (FixedVector{0, 0}));
}

TEST_F(RunningSkyvanesTest, MissilesEndInTheTerrainAndWithTheirTargetsWreck)
{
    struct Case {
        const char* name;
        FixedVector position, velocity;
        uint32_t age;
        uint32_t targetDeadFor;
        bool kept;
    };
    // Pixel 20 is solid hull, as the start test checks, and y 2559 moving down leaves the world. A
    // missile homing on a wreck is kept when its target died 44 frames ago and dropped at 45.
    const Case cases[] = {
        {"into the rim", pixels(20, 500), {-2000, 0}, 0, 0, false},
        {"out of the world", pixels(500, 2559), {0, 300}, 10, 0, false},
        {"flying on", pixels(500, 500), {0, 300}, 10, 0, true},
        {"homing on a fresh wreck", pixels(500, 100), {0, 0}, 30, 44, true},
        {"homing on an old wreck", pixels(500, 100), {0, 0}, 30, 45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = start(2, 0, 1);
        MissileState missile;
        missile.position = c.position;
        missile.velocity = c.velocity;
        missile.age = c.age;
        missile.target = 1;
        game->arrangeMissiles() = {missile};
        if (c.targetDeadFor > 0)
            game->arrangeShips()[1].deathFrame = game->currentFrame() - c.targetDeadFor;
        game->advanceMissiles(game->arrangeMissiles(), false);
        EXPECT_EQ(game->missiles().size(), c.kept ? 1u : 0u);
    }
}

TEST_F(RunningSkyvanesTest, IncomingShotsCatchUpAndOwnShotsAreShownSlowed)
{
    struct Case {
        uint8_t delay;
        bool incoming;
        uint32_t age;
        // drawPosition = position + velocity * drawNumerator / drawDenominator.
        int32_t drawNumerator, drawDenominator;
    };
    // Incoming shots, owned by player 1 and aimed at local player 0, advance by more than one
    // step, reaching age 30 from a delay of 29 and going no further; they are drawn at their
    // position. The local player's own shot does not move yet and is drawn velocity * 30 / (30 +
    // delay) ahead, so for delay 15 that is 650 * 30 / 45 = 433 units.
    const Case cases[] = {
        {15, true, 2, 0, 1},  {29, true, 30, 0, 1},   {30, true, 30, 0, 1},
        {35, true, 30, 0, 1}, {15, false, 0, 30, 45}, {35, false, 0, 30, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.delay) + (c.incoming ? " incoming" : " own"));
        auto game = start(2, 0, c.delay);
        MissileState missile;
        missile.position = pixels(500, 500);
        missile.velocity = {650, 0};
        missile.owner = c.incoming ? 1 : 0;
        missile.target = c.incoming ? 0 : 1;
        missile.launchFrame = game->currentFrame();
        game->arrangePredictedMissiles() = {missile};
        game->advanceMissiles(game->arrangePredictedMissiles(), true);
        ASSERT_EQ(game->predictedMissiles().size(), 1u);
        const MissileState& shown = game->predictedMissiles()[0];
        EXPECT_EQ(shown.age, c.age);
        // Each step of age moved the missile by its full velocity of 650.
        EXPECT_EQ(shown.position, pixels(500, 500) + (FixedVector{650 * static_cast<int32_t>(c.age), 0}));
        EXPECT_EQ(shown.drawPosition, shown.position + (FixedVector{650 * c.drawNumerator / c.drawDenominator, 0}));
    }
}

TEST_F(RunningSkyvanesTest, TheOwnShotsPredictedCopyEndsWithItsStraightFlight)
{
    const uint8_t delay = 10;
    auto game = start(2, 0, delay);
    game->arrangePredictedShip().lockTarget = 1;
    game->arrangePredictedShip().heading = 0x4000;
    game->frameAdvance(FrameOrders(2), {fireBit});
    ASSERT_EQ(game->predictedMissiles().size(), 1u);
    // frames counts the firing step too, so with delay 10 the predicted copy lasts 40 steps.
    int frames = 1;
    while (!game->predictedMissiles().empty() && frames < 100) {
        idle(*game, 1);
        ++frames;
    }
    // The shared copy, fired delay frames later, flies straight for 30 frames.
    EXPECT_EQ(frames, 30 + delay);
}

// Whatever bytes the players send, every lock and missile names a ship of the game.
TEST_F(RunningSkyvanesTest, RandomBytesFromEveryPlayerOnlyEverNameShipsOfTheGame)
{
    // A fixed seed makes the byte stream, and so any failure, repeat.
    std::mt19937 random(7);
    for (size_t players : {size_t{2}, size_t{4}}) {
        auto game = start(players, 1, 3);
        size_t mostMissiles = 0;
        int locks = 0;
        for (int frame = 0; frame < 1500 && !game->isFinishedAfterDelay(); ++frame) {
            FrameOrders orders(players);
            for (PlayerOrders& order : orders) {
                // Each player sends 0 to 2 random bytes per frame; player 1, the local player,
                // also gets its bytes as its own orders.
                const uint32_t length = random() % 3;
                for (uint32_t i = 0; i < length; ++i) {
                    const auto byte = static_cast<uint8_t>(random());
                    order.push_back(byte);
                }
            }
            game->frameAdvance(orders, orders[1]);
            auto checkShip = [&](const ShipState& ship) {
                if (ship.lockTarget) {
                    ++locks;
                    ASSERT_LT(*ship.lockTarget, players);
                }
            };
            for (const ShipState& ship : game->ships())
                checkShip(ship);
            checkShip(game->predictedShip());
            for (const auto* list : {&game->missiles(), &game->predictedMissiles()}) {
                for (const MissileState& missile : *list) {
                    ASSERT_GE(missile.owner, 0);
                    ASSERT_LT(static_cast<size_t>(missile.owner), players);
                    ASSERT_GE(missile.target, 0);
                    ASSERT_LT(static_cast<size_t>(missile.target), players);
                }
            }
            mostMissiles = std::max(mostMissiles, game->missiles().size());
        }
        // Locks and missiles must have occurred, so the checks above had something to check.
        EXPECT_GT(locks, 0);
        EXPECT_GT(mostMissiles, 0u);
    }
}

TEST_F(RunningSkyvanesTest, InjectingAnOrderTextIsAnInternalError)
{
    // The threadsafe style runs the death test in a fresh run of the test program, and the
    // expected assertion text is matched against that child's error output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto game = start(1, 0, 1);
    // The pattern asks for an assertion failure on the expression false that names
    // RunningSkyvanes.cpp and injectOrder, with any text, newlines included, in between.
    EXPECT_DEATH(game->injectOrder("1,2 block"),
                 "ASSERTION FAILED(.|\n)*Expression: false(.|\n)*RunningSkyvanes.cpp(.|\n)*injectOrder");
}

class RunningSkyvanesDisplayTest : public RunningSkyvanesTest {
protected:
    void SetUp() override
    {
        // The game is built with a headless 1280×720 app loading data from the source tree, so it
        // can take input and draw.
        app_ = makeHeadlessApp(std::string(BRASSVALE_SOURCE_DIR "/data/"), 1280, 720);
        game_ = makeRunning(RunningSkyvanesTest::game_,
                            makeStart(settingsWith(*RunningSkyvanesTest::game_, 180), 0, {0, 1}, 15, app_));
    }

    void press(SDL_Scancode key)
    {
        SDL_Event event{};
        event.type = SDL_EVENT_KEY_DOWN;
        event.key.scancode = key;
        game_->handleEvent(event);
    }

    void wheel(float steps)
    {
        SDL_Event event{};
        event.type = SDL_EVENT_MOUSE_WHEEL;
        event.wheel.y = steps;
        game_->handleEvent(event);
    }

    // One display frame and one simulation step, as the main loop runs them.
    PlayerOrders step()
    {
        // Each step moves the clock 16 ms and takes what the input produced. It feeds that back as
        // the local player's own orders, with empty shared orders.
        game_->updateWith(keys_, now_ += 16);
        PlayerOrders orders = game_->takeLocalOrders();
        game_->frameAdvance(FrameOrders(2), orders);
        return orders;
    }

    std::shared_ptr<SDL3App> app_;
    std::unique_ptr<RunningSkyvanes> game_;
    bool keys_[SDL_SCANCODE_COUNT] = {};
    uint64_t now_ = 1000;
};

TEST_F(RunningSkyvanesDisplayTest, HeldKeysAreSentWhenTheyChange)
{
    EXPECT_EQ(step(), PlayerOrders{});
    // With both turn keys and both thrust and brake held, left wins over right and thrust wins
    // over brake.
    keys_[SDL_SCANCODE_A] = keys_[SDL_SCANCODE_D] = true;
    keys_[SDL_SCANCODE_W] = keys_[SDL_SCANCODE_S] = true;
    EXPECT_EQ(step(), PlayerOrders{turnLeftBit | thrustBit});
    // An unchanged state sends nothing.
    EXPECT_EQ(step(), PlayerOrders{});
    keys_[SDL_SCANCODE_A] = keys_[SDL_SCANCODE_W] = false;
    EXPECT_EQ(step(), PlayerOrders{turnRightBit | brakeBit});
    keys_[SDL_SCANCODE_D] = keys_[SDL_SCANCODE_S] = false;
    // Releasing everything sends an explicit 0 so the held keys end.
    EXPECT_EQ(step(), PlayerOrders{0});
    EXPECT_EQ(step(), PlayerOrders{});
    keys_[SDL_SCANCODE_W] = true;
    press(SDL_SCANCODE_SPACE);
    press(SDL_SCANCODE_L);
    press(SDL_SCANCODE_SPACE);
    // Presses between steps collapse into one byte: two Space presses and an L give lock and fire
    // once, together with the held thrust.
    EXPECT_EQ(step(), PlayerOrders{lockAndFire | thrustBit});
    EXPECT_EQ(step(), PlayerOrders{});
    press(SDL_SCANCODE_L);
    // A press alone makes a new byte even though the held keys did not change.
    EXPECT_EQ(step(), PlayerOrders{lockBit | thrustBit});
}

TEST_F(RunningSkyvanesDisplayTest, ZoomStaysBetweenHalfAndTwo)
{
    for (int i = 0; i < 10; ++i)
        wheel(1.0f);
    // Zoom stops at 2 however far the wheel turns, and at 0.5 below.
    EXPECT_EQ(game_->camera().zoom, 2.0f);
    for (int i = 0; i < 20; ++i)
        wheel(-1.0f);
    EXPECT_EQ(game_->camera().zoom, 0.5f);
    // This update sets the time base, so the next one covers 500 ms with E held, raising zoom from
    // 0.5 to 0.75.
    game_->updateWith(keys_, now_);
    keys_[SDL_SCANCODE_E] = true;
    game_->updateWith(keys_, now_ += 500);
    EXPECT_FLOAT_EQ(game_->camera().zoom, 0.75f);
}

TEST_F(RunningSkyvanesDisplayTest, CameraFollowsThePredictedShipAndKeepsTheWorldInView)
{
    game_->updateWith(keys_, now_ += 16);
    // At zoom 1 the camera centres the ship: the spawn at 400 minus half of 1280 and of 720.
    EXPECT_EQ(game_->camera().x, 400.0f - 640.0f);
    EXPECT_EQ(game_->camera().y, 400.0f - 360.0f);
    wheel(-10.0f);
    game_->arrangePredictedShip().position = pixels(5000, -5000);
    game_->updateWith(keys_, now_ += 16);
    // At zoom 0.5 a ship far outside the world is not followed: the camera is held to the world, x
    // at 2560 - 150 and y at 150 - 720 / 0.5 = -1290.
    EXPECT_EQ(game_->camera().x, 2560.0f - 150.0f);
    EXPECT_EQ(game_->camera().y, 150.0f - 720.0f / 0.5f);
}

TEST_F(RunningSkyvanesDisplayTest, DrawsEveryKindOfObjectWithoutTouchingTheSimulation)
{
    // unseen gets the same setup without an app and is never drawn, so it serves as the reference.
    auto unseen = makeRunning(RunningSkyvanesTest::game_,
                              makeStart(settingsWith(*RunningSkyvanesTest::game_, 180), 0, {0, 1}, 15));
    for (RunningSkyvanes* game : {game_.get(), unseen.get()}) {
        game->arrangeShips()[1].health = 0;
        game->arrangePredictedShip().lockTarget = 1;
        game->arrangePredictedShip().lockFarFrames = 3;
        MissileState missile;
        missile.position = pixels(500, 500);
        missile.velocity = {0, 100};
        missile.target = 1;
        game->arrangeMissiles() = {missile};
        missile.age = 31;
        game->arrangePredictedMissiles() = {missile};
        // The lock order starts a lock search in both games.
        game->frameAdvance(FrameOrders(2), {lockBit});
    }
    ASSERT_TRUE(game_->lockSearchFrame());
    for (int frame = 0; frame < 70; ++frame) {
        app_->beginFrame({0.0f, 0.0f, 0.0f});
        game_->render();
        app_->endFrame();
        idle(*game_, 1);
        idle(*unseen, 1);
    }
    // After 70 drawn frames the shared result still equals the undrawn game's, so drawing leaves
    // the simulation alone. Only the drawn game has cleared its lock search.
    EXPECT_EQ(encodeGameResult(resultOf(*game_)), encodeGameResult(resultOf(*unseen)));
    EXPECT_FALSE(game_->lockSearchFrame());
    EXPECT_FALSE(game_->lockSearchPoint());
    EXPECT_TRUE(unseen->lockSearchFrame());
}

}  // namespace
