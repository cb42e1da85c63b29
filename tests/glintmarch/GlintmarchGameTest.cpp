/*
 * Tests GlintmarchGame's fixed description (settings, maps, challenges, tutorials and score text)
 * and, on the shipped map images under data/, how marchlings move with and without orders. A
 * fixture owns the game through a std::shared_ptr, which creating a running game requires. The
 * walk tests drive a single PlayerState against a ChunkedWorld by hand, one tick and one world
 * frameAdvance per step. They classify each marchling's path by its position, facing and fall.
 */
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ChunkedWorld.h"
#include "ErrorOf.h"
#include "GameTitles.h"
#include "MapLookup.h"
#include "StartRecords.h"
#include "glintmarch/GlintmarchGame.h"
#include "glintmarch/GlintmarchSettings.h"
#include "glintmarch/PlayerState.h"

namespace {

// The seven order-count settings in the order the descriptors list them; the tutorial test expects
// each of them to be zero except the one a tutorial grants.
const char* const orderSettings[] = {bridgeOrdersSetting,    horizontalBridgeOrdersSetting, raiseGroundOrdersSetting,
                                     blockOrdersSetting,     digDownOrdersSetting,          digSidewaysOrdersSetting,
                                     digUpwardsOrdersSetting};

// Fixture holding one game per test; the game is made with std::make_shared because
// createRunningGame throws std::bad_weak_ptr on a game that no shared_ptr owns.
class GlintmarchGameTest : public ::testing::Test {
protected:
    std::shared_ptr<GlintmarchGame> game_ = std::make_shared<GlintmarchGame>();

    // Returns a reference into the game's own map table, so it stays valid only while game_ lives.
    const MapInfo& map(const std::string& name) const { return lookup(game_->maps(), name); }
};

TEST_F(GlintmarchGameTest, DescribesEverySettingInOrder)
{
    struct Row {
        const char* name;
        int minValue, maxValue, defaultValue;
        const char* description;
    };
    // Each numeric setting as its descriptor must read, in descriptor order; the map setting comes
    // first and is checked apart because it is a choice, not a number.
    const Row rows[] = {
        {"Duration", 30, 600, 180, "Game duration (in seconds)"},
        {"Number to spawn", 1, 200, 50, "Number to spawn, per player"},
        {"Spawn interval", 1, 100, 30, "Spawn interval (in tenths of a second)"},
        {"Bridge orders", 0, 100, 13, "Number of bridge orders available"},
        {"Horizontal bridge orders", 0, 100, 13, "Number of horizontal bridge orders available"},
        {"Raise ground orders", 0, 100, 2, "Number of raise ground orders available"},
        {"Block orders", 0, 100, 3, "Number of block orders available"},
        {"Dig down orders", 0, 100, 5, "Number of dig down orders available"},
        {"Dig sideways orders", 0, 100, 2, "Number of dig sideways orders available"},
        {"Dig upwards orders", 0, 100, 2, "Number of dig upwards orders available"},
    };
    const auto& descriptors = game_->settingDescriptors();
    // One map descriptor plus the ten numeric rows.
    ASSERT_EQ(descriptors.size(), 11u);
    const SettingDescriptor& mapSetting = descriptors[0];
    EXPECT_EQ(mapSetting.name, "Map");
    EXPECT_FALSE(mapSetting.isNumber);
    EXPECT_EQ(mapSetting.description, "Game world to play in");
    // Only listed maps are offered, in alphabetical order; Astral Steps and the tutorial maps are
    // left out.
    EXPECT_EQ(mapSetting.choices,
              (std::vector<std::string>{"Cauldrons", "Mosh pit", "Unwrapped Ledges", "Wrapped Ledges"}));
    EXPECT_EQ(mapSetting.defaultChoice, "Cauldrons");
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Offset by one because the map descriptor occupies index 0.
        const SettingDescriptor& d = descriptors[i + 1];
        EXPECT_EQ(d.name, rows[i].name);
        EXPECT_TRUE(d.isNumber);
        EXPECT_EQ(d.minValue, rows[i].minValue);
        EXPECT_EQ(d.maxValue, rows[i].maxValue);
        EXPECT_EQ(d.defaultValue, rows[i].defaultValue);
        EXPECT_EQ(d.description, rows[i].description);
    }
    // The unlisted maps are still playable through challenges and tutorials.
    for (const char* name : {"Astral Steps", "Tutorial 1: dig down", "Tutorial 2: dig sideways", "Tutorial 3: bridge"})
        EXPECT_FALSE(map(name).listedGlintmarch) << name;
}

TEST_F(GlintmarchGameTest, MapsCarryTheirSpawnsExitsAndTeams)
{
    const MapInfo& wrapped = map("Wrapped Ledges");
    EXPECT_EQ(wrapped.imageFile, "world.png");
    EXPECT_EQ(wrapped.maxPlayers, 4);
    EXPECT_TRUE(wrapped.mirrorX && wrapped.wrapX && wrapped.wrapY && wrapped.viewWrapX && wrapped.viewWrapY);
    ASSERT_EQ(wrapped.spawnPoints.size(), 4u);
    // Negative coordinates count back from the far edge of the world; resolve below turns them
    // into positions.
    EXPECT_EQ(wrapped.spawnPoints[1].x, -441);
    EXPECT_EQ(wrapped.spawnPoints[3].x, -818);
    EXPECT_EQ(wrapped.exitPoints[0].x, -401);
    EXPECT_EQ(wrapped.spawnFacing, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(wrapped.slotTeams, (std::vector<int32_t>{0, 1, 0, 1}));

    const MapInfo& unwrapped = map("Unwrapped Ledges");
    EXPECT_EQ(unwrapped.imageFile, wrapped.imageFile);
    // Both Ledges maps share one image and digest, and differ only in wrapping and exits among the
    // checked fields.
    EXPECT_EQ(unwrapped.expectedImageDigest, wrapped.expectedImageDigest);
    EXPECT_TRUE(unwrapped.mirrorX);
    EXPECT_FALSE(unwrapped.wrapX || unwrapped.wrapY || unwrapped.viewWrapX || unwrapped.viewWrapY);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(unwrapped.spawnPoints[i].x, wrapped.spawnPoints[i].x);
        EXPECT_EQ(unwrapped.spawnPoints[i].y, wrapped.spawnPoints[i].y);
    }
    EXPECT_EQ(unwrapped.exitPoints.size(), 2u);
    EXPECT_EQ(unwrapped.slotTeams, wrapped.slotTeams);

    const MapInfo& cauldrons = map("Cauldrons");
    EXPECT_EQ(cauldrons.repeatX, 3);
    EXPECT_TRUE(cauldrons.wrapX && cauldrons.wrapY && cauldrons.viewWrapX);
    EXPECT_FALSE(cauldrons.viewWrapY);
    for (size_t i = 1; i < 3; ++i) {
        // Cauldrons repeats its image three times across, and its spawns sit 512 units apart at
        // the same height.
        EXPECT_EQ(cauldrons.spawnPoints[i].x - cauldrons.spawnPoints[i - 1].x, 512);
        EXPECT_EQ(cauldrons.spawnPoints[i].y, cauldrons.spawnPoints[0].y);
    }
    EXPECT_LT(cauldrons.exitPoints[2].x, cauldrons.spawnPoints[2].x);

    const MapInfo& steps = map("Astral Steps");
    EXPECT_EQ(steps.exitPoints.size(), 1u);
    EXPECT_EQ(steps.slotTeams, (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_FALSE(steps.wrapX || steps.wrapY || steps.mirrorX);

    EXPECT_EQ(map("Tutorial 1: dig down").spawnPoints[0].y, -321);
    EXPECT_TRUE(map("Tutorial 3: bridge").wrapY);
    EXPECT_EQ(map("Mosh pit").spawnPoints[1].x, -728);
    EXPECT_EQ(map("Mosh pit").exitPoints[0].x, -350);

    // Invariants for every map: each per-slot vector has one entry per player, and each slot's
    // team indexes an existing exit; a negative team would cast to a huge size_t and fail.
    for (const auto& [name, info] : game_->maps()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(info.name, name);
        EXPECT_EQ(info.repeatY, 1);
        EXPECT_EQ(info.spawnPoints.size(), info.maxPlayers);
        EXPECT_EQ(info.spawnFacing.size(), info.maxPlayers);
        EXPECT_EQ(info.slotTeams.size(), info.maxPlayers);
        for (int32_t team : info.slotTeams)
            EXPECT_LT(static_cast<size_t>(team), info.exitPoints.size());
    }
}

TEST_F(GlintmarchGameTest, ChallengesAndRankedMatchesChangeOnlyTheirSettings)
{
    struct Row {
        const char* name;
        uint16_t players;
        const char* map;
        int bridges;
        int digUpwards;
    };
    const Row coop[] = {
        {"Single Player, Astral Steps", 1, "Astral Steps", 15, 3},
        {"Two player, Astral Steps", 2, "Astral Steps", 13, 2},
        {"Three player, Astral Steps", 3, "Astral Steps", 6, 1},
        {"Four player, Astral Steps", 4, "Astral Steps", 5, 1},
        {"Single player, Cauldrons", 1, "Cauldrons", 13, 2},
        {"Single player, Ledges", 1, "Unwrapped Ledges", 13, 2},
    };
    const Row ranked[] = {
        {"Two player, Wrapped Ledges", 2, "Wrapped Ledges", 13, 2},
        {"Three player, Cauldrons", 3, "Cauldrons", 13, 2},
        {"Four player game, Wrapped Ledges", 4, "Wrapped Ledges", 13, 2},
    };
    const GameSettings defaults = game_->makeDefaultSettings();
    // A challenge must fix its player count and differ from the default settings only in map,
    // bridge orders and dig-upwards orders; comparing whole maps also catches any setting it adds.
    auto check = [&](const std::vector<Challenge>& list, const Row* rows, size_t count) {
        ASSERT_EQ(list.size(), count);
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(rows[i].name);
            const Challenge& c = list[i];
            EXPECT_EQ(c.name, rows[i].name);
            EXPECT_EQ(c.minPlayers, rows[i].players);
            EXPECT_EQ(c.maxPlayers, rows[i].players);
            GameSettings expected = defaults;
            expected.strings[IGame::mapSetting] = rows[i].map;
            expected.ints[bridgeOrdersSetting] = rows[i].bridges;
            expected.ints[digUpwardsOrdersSetting] = rows[i].digUpwards;
            EXPECT_EQ(c.settings.strings, expected.strings);
            EXPECT_EQ(c.settings.ints, expected.ints);
            // The chosen settings must leave room for the challenge's players.
            EXPECT_LE(rows[i].players, game_->maxPlayers(c.settings));
        }
    };
    check(game_->coopChallenges(), coop, std::size(coop));
    check(game_->rankedMatches(), ranked, std::size(ranked));
}

TEST_F(GlintmarchGameTest, TutorialsHaveTheirTextsAndOutOfRangeIndicesReadAsTheFirst)
{
    EXPECT_EQ(game_->name(), glintmarchTitle);
    EXPECT_EQ(game_->tutorialCount(), 4);
    const char* titles[] = {"Tutorial level 1 (Dig down)", "Tutorial level 2 (Dig sideways)",
                            "Tutorial level 3 (Bridges)", "Tutorial level 4 (The Pit)"};
    // Four tutorials, indices 0 to 3.
    for (uint16_t i = 0; i < 4; ++i)
        EXPECT_EQ(game_->tutorialInfo(i).title, titles[i]);
    EXPECT_EQ(game_->tutorialInfo(1).goal,
              "The exit is below you, once again. Dig sideways through a wall to reach it.");
    EXPECT_EQ(game_->tutorialInfo(3).goal, "Build bridges to enable your marchlings to escape up out of the pit.");
    EXPECT_EQ(game_->tutorialInfo(2).help.substr(0, 50), "Select the bridge activity and click when you want");
    // Any index past the last, up to 65535, yields tutorial 0's texts rather than failing.
    for (uint16_t index : {uint16_t{4}, uint16_t{7}, uint16_t{65535}}) {
        IGame::TutorialInfo info = game_->tutorialInfo(index);
        IGame::TutorialInfo first = game_->tutorialInfo(0);
        EXPECT_EQ(info.title, first.title);
        EXPECT_EQ(info.goal, first.goal);
        EXPECT_EQ(info.help, first.help);
    }
}

TEST_F(GlintmarchGameTest, TutorialSettingsStartFromTheCommonBase)
{
    struct Row {
        uint16_t index;
        const char* map;
        int duration, toSpawn;
        const char* orders;
        int count;
    };
    // Index 4 lies past the last tutorial yet yields the common base: Cauldrons, 60 seconds, 50 to
    // spawn and no orders at all, unlike tutorialInfo, which falls back to tutorial 0.
    const Row rows[] = {
        {0, "Tutorial 1: dig down", 40, 1, digDownOrdersSetting, 1},
        {1, "Tutorial 2: dig sideways", 60, 2, digSidewaysOrdersSetting, 1},
        {2, "Tutorial 3: bridge", 120, 4, bridgeOrdersSetting, 99},
        {3, "Mosh pit", 120, 10, bridgeOrdersSetting, 3},
        {4, "Cauldrons", 60, 50, nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        GameSettings s = game_->tutorialSettings(row.index);
        EXPECT_EQ(lookup(s.strings, IGame::mapSetting), row.map);
        EXPECT_EQ(lookup(s.ints, durationSetting), row.duration);
        // Every tutorial spawns every 20 tenths of a second, that is every two seconds.
        EXPECT_EQ(lookup(s.ints, spawnIntervalSetting), 20);
        EXPECT_EQ(lookup(s.ints, numberToSpawnSetting), row.toSpawn);
        for (const char* name : orderSettings)
            EXPECT_EQ(lookup(s.ints, name), row.orders && std::string(name) == row.orders ? row.count : 0) << name;
        // Ten integer settings: duration, spawn count, spawn interval and the seven orders.
        EXPECT_EQ(s.ints.size(), 10u);
        // One player for the first three tutorials, four for index 3 on Mosh pit, three for index
        // 4 on Cauldrons.
        EXPECT_EQ(game_->maxPlayers(s), row.index < 3 ? 1 : row.index == 3 ? 4 : 3);
    }
}

TEST_F(GlintmarchGameTest, ScoreTextGivesTheAverageExitTime)
{
    struct Row {
        std::vector<int64_t> score;
        const char* text;
    };
    // score[0] is the exit count and score[1] minus the summed exit times in thousandths of a
    // second: 45000 over 3 gives 15.0 s, and 1049 over 1 gives 1.049, shown as 1.0.
    const Row rows[] = {
        {{0, 0}, "No marchlings exited"},
        {{3, -45000}, "3 exited in average 15.0 seconds"},
        {{2, -9600}, "2 exited in average 4.8 seconds"},
        {{1, -1049}, "1 exited in average 1.0 seconds"},
        // Scores from the lobby server may be short.
        {{}, "No marchlings exited"},
        {{4}, "4 exited in average 0.0 seconds"},
    };
    for (const Row& row : rows) {
        // Neither the team flag nor the brief flag changes the text.
        for (bool teamGame : {false, true})
            for (bool brief : {false, true})
                EXPECT_EQ(game_->scoreText(row.score, teamGame, brief), row.text);
    }
}

TEST_F(GlintmarchGameTest, CreatingARunningGameNeedsAKnownMapAndASharedOwner)
{
    // A one-player start with local index 0, slot list {0} and a delay of 15 frames.
    auto startWith = [](const GameSettings& settings) { return makeStart(settings, 0, {0}, 15); };
    GameSettings noMap = game_->makeDefaultSettings();
    noMap.strings.erase(IGame::mapSetting);
    GameSettings unknown = game_->makeDefaultSettings();
    unknown.strings[IGame::mapSetting] = "Nowhere";
    for (const GameSettings& settings : {noMap, unknown}) {
        // A missing map setting and an unknown map name both surface as std::out_of_range carrying
        // missingKeyError.
        EXPECT_EQ(errorOf<std::out_of_range>([&] { game_->createRunningGame(startWith(settings)); }), missingKeyError);
    }
    GlintmarchGame unowned;
    // Built on the stack, this game has no shared owner, so creation throws std::bad_weak_ptr.
    EXPECT_THROW(unowned.createRunningGame(startWith(unowned.makeDefaultSettings())), std::bad_weak_ptr);
}

TEST_F(GlintmarchGameTest, ShippedMapImagesMatchTheirDigests)
{
    for (const auto& [name, info] : game_->maps()) {
        SCOPED_TRACE(name);
        // Tests on their own images set the digest to zero; every shipped map must carry a nonzero
        // one, and its world must load from data/ without throwing.
        EXPECT_NE(info.expectedImageDigest, 0u);
        EXPECT_NO_THROW(ChunkedWorld(nullptr, 1, 0, 1, info, "data/"));
    }
}

// Where a marchling goes when nobody gives it an order, on the shipped image: each of its
// falls must end on a floor, and it must never come within an exit's radius. Without
// orders the terrain never changes, so one world serves every walk, and the marchling's
// position, facing and fall decide all its future: once they repeat, it walks the same
// round for ever.
struct UnorderedWalk {
    // keepsWalking is also the result when the walk returns to a state it has already been in.
    enum class Outcome { keepsWalking, reachesExit, fallsForever };
    Outcome outcome = Outcome::keepsWalking;
    // Last position of the marchling, reported in the failure message.
    MapPoint where;
    // Steps taken, including those before the marchling spawns.
    int steps = 0;
};

ChunkedWorld shippedWorld(const MapInfo& map)
{
    // One local player with a one-frame delay and no renderer is enough for terrain queries and
    // unordered walks.
    return ChunkedWorld(/*renderer=*/nullptr, /*playerCount=*/1, /*localPlayer=*/0, /*delayFrames=*/1, map, "data/");
}

MapPoint resolve(const ChunkedWorld& world, MapPoint p)
{
    // A negative coordinate counts from the far edge: on a width of 1000, x = -441 resolves to
    // 559.
    return MapPoint{p.x < 0 ? p.x + world.width() : p.x, p.y < 0 ? p.y + world.height() : p.y};
}

// Spawns one marchling at start and steps it without orders until it comes within 30 units of an
// exit, falls for longer than the world is tall, or repeats a state.
UnorderedWalk followUnorderedMarchling(ChunkedWorld& world, const MapInfo& map, MapPoint start, bool facingRight)
{
    PlayerState::Setup setup;
    setup.spawnX = start.x;
    setup.spawnY = start.y;
    setup.remainingToSpawn = 1;
    // 16666 microseconds is one frame at 60 frames per second.
    setup.framePeriodMicros = 16666;
    // Facing 1 is right and 0 is left.
    setup.nextFacing = facingRight ? 1 : 0;
    setup.worldWidth = world.width();
    setup.worldHeight = world.height();
    PlayerState player(setup);

    UnorderedWalk walk;
    std::set<std::tuple<int32_t, int32_t, uint8_t, bool>> seen;
    int fallingSteps = 0;
    for (;; ++walk.steps) {
        bool hit = false;
        player.tick(world, hit);
        world.frameAdvance();
        // Until the spawn appears there is nothing to check, but the step still counts.
        if (player.marchlings().empty())
            continue;
        const Marchling& m = player.marchlings().front();
        walk.where = {m.x, m.y};
        for (const MapPoint& exit : map.exitPoints) {
            // An exit is reached within 30 units, compared squared as 900, with the distance taken
            // across wraps.
            if (world.wrappedDistanceSquared(walk.where, resolve(world, exit)) <= 30 * 30) {
                walk.outcome = UnorderedWalk::Outcome::reachesExit;
                return walk;
            }
        }
        // Without a vertical wrap a fall ends on the world's bottom edge at the latest.
        fallingSteps = m.falling ? fallingSteps + 1 : 0;
        // A fall lasting more steps than the world has rows can only go on through a wrap in y, so
        // it is taken as never landing.
        if (fallingSteps > world.height()) {
            walk.outcome = UnorderedWalk::Outcome::fallsForever;
            return walk;
        }
        // insert returns false for a state already seen, which ends the walk as keepsWalking.
        if (!seen.insert({m.x, m.y, m.facing, m.falling}).second)
            return walk;
    }
}

std::string describe(const UnorderedWalk& walk)
{
    // Streamed only when a walk ends with another outcome than keepsWalking, so every outcome
    // except reachesExit reads as falling.
    return std::string(walk.outcome == UnorderedWalk::Outcome::reachesExit ? "reaches an exit" : "falls for ever") +
        " at " + std::to_string(walk.where.x) + "," + std::to_string(walk.where.y) + " after " +
        std::to_string(walk.steps) + " steps";
}

// On a map that wraps in y a fall never ends on the world's edge, so every column needs
// something to land on.
TEST_F(GlintmarchGameTest, UnorderedMarchlingsOfEverySlotLandOnFloorsAwayFromTheExits)
{
    for (const auto& [name, info] : game_->maps()) {
        ChunkedWorld world = shippedWorld(info);
        if (info.wrapY) {
            // Each column needs at least one solid pixel; the first one found stops the inner
            // loop.
            for (int x = 0; x < world.width(); ++x) {
                bool floor = false;
                for (int y = 0; y < world.height() && !floor; ++y)
                    floor = world.isSolid(0, x, y);
                EXPECT_TRUE(floor) << name << ": nothing to land on in column " << x;
            }
        }
        // Each slot's spawn, resolved to a position, is walked in both facings on the same world.
        for (size_t slot = 0; slot < info.spawnPoints.size(); ++slot) {
            // Spawned marchlings alternate their facing.
            for (bool facingRight : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << name << ", slot " << slot << ", facing " << (facingRight ? "right" : "left"));
                const UnorderedWalk walk =
                    followUnorderedMarchling(world, info, resolve(world, info.spawnPoints[slot]), facingRight);
                EXPECT_TRUE(walk.outcome == UnorderedWalk::Outcome::keepsWalking) << describe(walk);
            }
        }
    }
}

// The bridges tutorial is solved by bridges alone: a marchling dropped into any column
// short of the exit's island, facing either way, lands and walks without ever reaching
// the exit.
TEST_F(GlintmarchGameTest, NoWalkFromAnyColumnOfTheBridgesTutorialReachesItsExit)
{
    constexpr int islandFaceX = 1000;
    const MapInfo& bridges = map("Tutorial 3: bridge");
    ChunkedWorld world = shippedWorld(bridges);
    // Every column left of islandFaceX, in both facings, each walk starting on the last row so the
    // marchling drops into that column.
    for (int x = 0; x < islandFaceX; ++x)
        for (bool facingRight : {false, true}) {
            const UnorderedWalk walk = followUnorderedMarchling(world, bridges, {x, world.height() - 1}, facingRight);
            EXPECT_TRUE(walk.outcome == UnorderedWalk::Outcome::keepsWalking)
                << "column " << x << ", facing " << (facingRight ? "right" : "left") << ": " << describe(walk);
        }
}

// Left alone, marchlings on the ledges' floor pace outside the exit's basin; one bridge,
// started far enough from the basin's wall, takes them over it and into the exit.
TEST_F(GlintmarchGameTest, ABridgeTakesMarchlingsOverTheLedgesBasinWall)
{
    const MapInfo& ledges = map("Unwrapped Ledges");
    ChunkedWorld world(/*renderer=*/nullptr, /*playerCount=*/1, /*localPlayer=*/0, /*delayFrames=*/1, ledges, "data/");
    PlayerState::Setup setup;
    // Spawn on the ledges' floor facing right, with exactly one bridge order to spend.
    setup.spawnX = 20;
    setup.spawnY = 145;
    setup.remainingToSpawn = 1;
    setup.framePeriodMicros = 16666;
    setup.nextFacing = 1;
    setup.worldWidth = world.width();
    setup.worldHeight = world.height();
    setup.orderCounts[activityBridge] = 1;
    PlayerState player(setup);
    const MapPoint exit = ledges.exitPoints[1];
    constexpr int32_t bridgeStartX = 110;
    bool ordered = false;
    bool exited = false;
    // 1500 steps is 25 seconds at this frame period; the loop stops early once the marchling is
    // within the exit's radius.
    for (int step = 0; step < 1500 && !exited; ++step) {
        bool hit = false;
        player.tick(world, hit);
        world.frameAdvance();
        if (player.marchlings().empty())
            continue;
        const Marchling& m = player.marchlings().front();
        // The order goes out once, only while the marchling stands on the ground at exactly x =
        // 110; if it never does, ordered stays false and the test fails.
        if (!ordered && !m.falling && m.x == bridgeStartX) {
            // giveOrder must accept it, spending the single bridge order from the setup.
            ASSERT_TRUE(player.giveOrder(MarchlingOrder{0, std::nullopt, activityBridge, triggerImmediate}));
            ordered = true;
        }
        // exited is recomputed every step, so the first step within 30 units ends the loop.
        exited = world.wrappedDistanceSquared({m.x, m.y}, exit) <= 30 * 30;
    }
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(exited);
}

}  // namespace
