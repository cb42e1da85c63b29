/*
 * Describes the Glintmarch game to the rest of the program. The constructor builds the table of
 * maps keyed by name, the setting descriptors, and the co-op and ranked challenge presets, which
 * all refer to maps by the same name strings. Tutorials combine a fixed text table with settings
 * derived from a base that grants no orders. The remaining methods create a RunningGlintmarch for
 * a started game, turn a team score vector into text, and register mouse cursors for each
 * direction filter and order trigger.
 */
#include "glintmarch/GlintmarchGame.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "GameStartInfo.h"
#include "GameTitles.h"
#include "SDL3App.h"
#include "glintmarch/GlintmarchSettings.h"
#include "glintmarch/OrderCodes.h"
#include "glintmarch/RunningGlintmarch.h"

namespace {

// Named values for Spawn::facing.
constexpr bool facingRight = true;
constexpr bool facingLeft = false;

struct Spawn {
    MapPoint point;
    bool facing;
};

MapInfo makeMap(const std::string& name, const std::string& image, uint64_t digest, uint16_t maxPlayers,
                std::initializer_list<Spawn> spawns, std::initializer_list<MapPoint> exits,
                std::vector<int32_t> slotTeams)
{
    MapInfo map;
    map.name = name;
    map.imageFile = image;
    map.expectedImageDigest = digest;
    map.maxPlayers = maxPlayers;
    // Splits each spawn into the parallel spawnPoints, spawnFacing and spawnHeadings vectors,
    // which therefore stay the same length, and every heading starts at 0. Each map built in this
    // file has as many spawns and slot teams as maxPlayers.
    for (const Spawn& spawn : spawns) {
        map.spawnPoints.push_back(spawn.point);
        map.spawnFacing.push_back(spawn.facing);
        map.spawnHeadings.push_back(0);
    }
    map.exitPoints = exits;
    // slotTeams gives each player slot its team, so {0, 1, 0, 1} puts slots 0 and 2 on team 0.
    map.slotTeams = std::move(slotTeams);
    return map;
}

// These names are the maps_ keys and also the strings that settings and challenges use to pick a
// map, so each use must match exactly.
constexpr const char* wrappedLedgesMap = "Wrapped Ledges";
constexpr const char* unwrappedLedgesMap = "Unwrapped Ledges";
constexpr const char* cauldronsMap = "Cauldrons";
constexpr const char* astralStepsMap = "Astral Steps";
constexpr const char* digDownTutorialMap = "Tutorial 1: dig down";
constexpr const char* digSidewaysTutorialMap = "Tutorial 2: dig sideways";
constexpr const char* bridgeTutorialMap = "Tutorial 3: bridge";
constexpr const char* moshPitMap = "Mosh pit";
// Digests of the shipped map images (hashSurface over the image as loaded, before tiling).
constexpr uint64_t worldDigest = 0x3aa1734251f83990;
constexpr uint64_t world2Digest = 0xfc9e6eb98e070b8c;
constexpr uint64_t coopDigest = 0x5a00c3302222667b;
constexpr uint64_t digDownDigest = 0x38790f756d365831;
constexpr uint64_t digSidewaysDigest = 0x8baf611b5334d9ed;
constexpr uint64_t bridgeDigest = 0xcdcece8469150c6e;
constexpr uint64_t pitDigest = 0x9e4d02d81a0a7eed;

// Mirrored partners on the ledges are the one's complement of their partner (~440 is
// -441), so that they land on the mirrored pixel; the pit's partners are plain negations.
MapInfo ledges(const std::string& name)
{
    // Slots 0 and 2 (x 440 and 817, team 0) are mirrored by slots 1 and 3 (team 1). Each mirrored
    // spawn faces the opposite way to its partner.
    MapInfo map = makeMap(
        name, "world.png", worldDigest, 4,
        {{{440, 991}, facingLeft}, {{~440, 991}, facingRight}, {{817, 991}, facingRight}, {{~817, 991}, facingLeft}},
        {{~400, 159}, {400, 159}}, {0, 1, 0, 1});
    map.mirrorX = true;
    map.listedGlintmarch = true;
    return map;
}

void addMap(std::unordered_map<std::string, MapInfo>& maps, MapInfo map)
{
    // The key is copied out before map is moved into emplace. If the name is already present,
    // emplace keeps the first map.
    std::string name = map.name;
    maps.emplace(std::move(name), std::move(map));
}

// Four entries of three strings each, indexed by tutorial number. tutorialCount, tutorialInfo's
// bound and the cases of tutorialSettings must stay in step with this size.
const IGame::TutorialInfo tutorials[] = {
    {"Tutorial level 1 (Dig down)",
     "The exit is below the floor your marchling lands on. Dig down through the floor to reach the exit.",
     "Drag with middle mouse or use the WASD keys to move the view and see the exit. You'll need to select the dig "
     "down activity, move the mouse cursor near the marchling so that target brackets appear, and then left click "
     "to give the order."},
    {"Tutorial level 2 (Dig sideways)", "The exit is below you, once again. Dig sideways through a wall to reach it.",
     "This time you need to select the dig sideways activity. By default, the marchling will wait until blocked "
     "before starting to dig (which is what you want in this case), but this can be changed with the icons under "
     "the activity selector."},
    {"Tutorial level 3 (Bridges)", "Build bridges across the gap to reach the exit. Watch out for foliage!",
     "Select the bridge activity and click when you want to start building. It gets trickier in this one as you'll "
     "need to give additional orders and extend a bridge several times to reach the other side, but you have a lot "
     "of bridge orders available. Note that marchlings falling through the bottom of this map come back in at the "
     "top (so it can be ok if they fall). Try setting the order trigger (using the 'before falling' icon under the "
     "bridge activity selector) so that bridges start automatically when marchlings are about to fall!"},
    {"Tutorial level 4 (The Pit)", "Build bridges to enable your marchlings to escape up out of the pit.",
     "Bridges need to start close to the walls, which is difficult to achieve by clicking immediate bridge orders, "
     "but you can use the 'after turning around' trigger setting for this. The left and right arrow keys can also "
     "be used to only apply orders to marchlings moving in a desired direction (left or right)."},
};

}  // namespace

GlintmarchGame::GlintmarchGame(std::string dataFolder) : dataFolder_(std::move(dataFolder))
{
    addMap(maps_, ledges(wrappedLedgesMap));
    // Looked up after insertion and changed in place, so only Wrapped Ledges wraps its world and
    // view on both axes. Unwrapped Ledges keeps the settings ledges gives it.
    MapInfo& wrapped = maps_.at(wrappedLedgesMap);
    wrapped.wrapX = wrapped.wrapY = wrapped.viewWrapX = wrapped.viewWrapY = true;
    addMap(maps_, ledges(unwrappedLedgesMap));

    MapInfo cauldrons = makeMap(cauldronsMap, "world2.png", world2Digest, 3,
                                {{{166, 514}, facingLeft}, {{678, 514}, facingLeft}, {{1190, 514}, facingLeft}},
                                {{853, 208}, {1365, 208}, {341, 208}}, {0, 1, 2});
    // Spawns are 512 apart in x (166, 678, 1190), as are the exits. The world wraps in x and y,
    // but the view only in x.
    cauldrons.repeatX = 3;
    cauldrons.wrapX = cauldrons.wrapY = cauldrons.viewWrapX = true;
    cauldrons.listedGlintmarch = true;
    addMap(maps_, std::move(cauldrons));

    // Every slot is on team 0, so all players share one team and one exit.
    addMap(
        maps_,
        makeMap(
            astralStepsMap, "coop.png", coopDigest, 4,
            {{{70, 188}, facingRight}, {{130, 188}, facingRight}, {{100, 208}, facingRight}, {{160, 208}, facingLeft}},
            {{200, 638}}, {0, 0, 0, 0}));
    addMap(maps_,
           makeMap(digDownTutorialMap, "tutorial_dig_down.png", digDownDigest, 1, {{{784, -321}, facingRight}},
                   {{700, 275}}, {0}));
    addMap(maps_,
           makeMap(digSidewaysTutorialMap, "tutorial_dig_sideways.png", digSidewaysDigest, 1,
                   {{{780, 800}, facingRight}}, {{780, 400}}, {0}));
    MapInfo bridge = makeMap(bridgeTutorialMap, "tutorial_bridge.png", bridgeDigest, 1, {{{500, 650}, facingRight}},
                             {{1090, 500}}, {0});
    // Only y wraps, so marchlings falling out of the bottom come back at the top, as the tutorial
    // text says.
    bridge.wrapY = true;
    addMap(maps_, std::move(bridge));
    MapInfo pit = makeMap(
        moshPitMap, "tutorial_pit.png", pitDigest, 4,
        {{{728, 400}, facingLeft}, {{-728, 400}, facingRight}, {{698, 450}, facingLeft}, {{-698, 450}, facingRight}},
        {{-350, 380}, {350, 380}}, {0, 1, 0, 1});
    pit.listedGlintmarch = true;
    addMap(maps_, std::move(pit));

    // With the maps above, listedGlintmarch is set on both Ledges maps, Cauldrons and Mosh pit,
    // but not on Astral Steps or the tutorials.
    settingDescriptors_.push_back(mapDescriptor(&MapInfo::listedGlintmarch));
    // Each number setting takes a key, three numbers and a label, and in every call the third
    // number lies between the first two. Spawn interval counts tenths of a second, so 30 means 3
    // s.
    settingDescriptors_.push_back(numberSetting(durationSetting, 30, 600, 180, "Game duration (in seconds)"));
    settingDescriptors_.push_back(numberSetting(numberToSpawnSetting, 1, 200, 50, "Number to spawn, per player"));
    settingDescriptors_.push_back(
        numberSetting(spawnIntervalSetting, 1, 100, 30, "Spawn interval (in tenths of a second)"));
    settingDescriptors_.push_back(numberSetting(bridgeOrdersSetting, 0, 100, 13, "Number of bridge orders available"));
    settingDescriptors_.push_back(
        numberSetting(horizontalBridgeOrdersSetting, 0, 100, 13, "Number of horizontal bridge orders available"));
    settingDescriptors_.push_back(
        numberSetting(raiseGroundOrdersSetting, 0, 100, 2, "Number of raise ground orders available"));
    settingDescriptors_.push_back(numberSetting(blockOrdersSetting, 0, 100, 3, "Number of block orders available"));
    settingDescriptors_.push_back(
        numberSetting(digDownOrdersSetting, 0, 100, 5, "Number of dig down orders available"));
    settingDescriptors_.push_back(
        numberSetting(digSidewaysOrdersSetting, 0, 100, 2, "Number of dig sideways orders available"));
    settingDescriptors_.push_back(
        numberSetting(digUpwardsOrdersSetting, 0, 100, 2, "Number of dig upwards orders available"));

    // Presets start from challengeOnMap and override supplies by player count. Astral Steps gets
    // 15 bridge and 3 dig-upwards orders for one player, plain settings for two, 6 and 1 for
    // three, and 5 and 1 for four.
    Challenge single = challengeOnMap("Single Player, Astral Steps", 1, astralStepsMap);
    single.settings.ints[bridgeOrdersSetting] = 15;
    single.settings.ints[digUpwardsOrdersSetting] = 3;
    coopChallenges_.push_back(std::move(single));
    coopChallenges_.push_back(challengeOnMap("Two player, Astral Steps", 2, astralStepsMap));
    Challenge three = challengeOnMap("Three player, Astral Steps", 3, astralStepsMap);
    three.settings.ints[bridgeOrdersSetting] = 6;
    three.settings.ints[digUpwardsOrdersSetting] = 1;
    coopChallenges_.push_back(std::move(three));
    Challenge four = challengeOnMap("Four player, Astral Steps", 4, astralStepsMap);
    four.settings.ints[bridgeOrdersSetting] = 5;
    four.settings.ints[digUpwardsOrdersSetting] = 1;
    coopChallenges_.push_back(std::move(four));
    coopChallenges_.push_back(challengeOnMap("Single player, Cauldrons", 1, cauldronsMap));
    coopChallenges_.push_back(challengeOnMap("Single player, Ledges", 1, unwrappedLedgesMap));

    // Ranked matches use only Wrapped Ledges and Cauldrons.
    rankedMatches_.push_back(challengeOnMap("Two player, Wrapped Ledges", 2, wrappedLedgesMap));
    rankedMatches_.push_back(challengeOnMap("Three player, Cauldrons", 3, cauldronsMap));
    rankedMatches_.push_back(challengeOnMap("Four player game, Wrapped Ledges", 4, wrappedLedgesMap));
}

std::string GlintmarchGame::name() const
{
    return glintmarchTitle;
}

std::unique_ptr<IRunningGame> GlintmarchGame::createRunningGame(const GameStartInfo& start)
{
    MapInfo map = startMap(start);
    // The RunningGlintmarch shares ownership of this game, and shared_from_this requires this
    // object to be owned by a shared_ptr already.
    return std::make_unique<RunningGlintmarch>(std::static_pointer_cast<GlintmarchGame>(shared_from_this()), start,
                                               std::move(map), dataFolder_);
}

std::string GlintmarchGame::scoreText(const std::vector<int64_t>& teamScore, bool, bool) const
{
    // Scores may come from the lobby server, so a short vector reads as zeros.
    const int64_t exited = teamScore.empty() ? 0 : teamScore[0];
    // This return also keeps the division below from dividing by zero.
    if (exited == 0)
        return "No marchlings exited";
    // teamScore[1] holds the total exit time in milliseconds, negated. {4, -50000} gives "4 exited
    // in average 12.5 seconds", and a missing entry averages 0.0.
    const double totalMillis = teamScore.size() > 1 ? -static_cast<double>(teamScore[1]) : 0.0;
    const double average = totalMillis / 1000.0 / static_cast<double>(exited);
    char text[96];
    std::snprintf(text, sizeof(text), "%lld exited in average %.1f seconds", static_cast<long long>(exited), average);
    return text;
}

uint16_t GlintmarchGame::tutorialCount() const
{
    return 4;
}

IGame::TutorialInfo GlintmarchGame::tutorialInfo(uint16_t index) const
{
    // Indices above 3 fall back to tutorial 0.
    return tutorials[index <= 3 ? index : 0];
}

GameSettings GlintmarchGame::tutorialBase() const
{
    GameSettings settings = makeDefaultSettings();
    settings.ints[durationSetting] = 60;
    settings.ints[spawnIntervalSetting] = 20;
    // Every activity supply starts at 0, so each tutorial has only the orders its case grants.
    for (const ActivityInfo& activity : activityInfos)
        settings.ints[activity.supplySetting] = 0;
    return settings;
}

GameSettings GlintmarchGame::tutorialSettings(uint16_t index) const
{
    GameSettings settings = tutorialBase();
    // Tutorial 0 ends with one dig-down order, one marchling and 40 s. An unknown index keeps the
    // base settings and the map from makeDefaultSettings.
    switch (index) {
    case 0:
        settings.strings[mapSetting] = digDownTutorialMap;
        settings.ints[digDownOrdersSetting] = 1;
        settings.ints[numberToSpawnSetting] = 1;
        settings.ints[durationSetting] = 40;
        break;
    case 1:
        settings.strings[mapSetting] = digSidewaysTutorialMap;
        settings.ints[digSidewaysOrdersSetting] = 1;
        settings.ints[numberToSpawnSetting] = 2;
        break;
    case 2:
        settings.strings[mapSetting] = bridgeTutorialMap;
        settings.ints[bridgeOrdersSetting] = 99;
        settings.ints[numberToSpawnSetting] = 4;
        settings.ints[durationSetting] = 120;
        break;
    case 3:
        settings.strings[mapSetting] = moshPitMap;
        settings.ints[bridgeOrdersSetting] = 3;
        settings.ints[numberToSpawnSetting] = 10;
        settings.ints[durationSetting] = 120;
        break;
    default:
        break;
    }
    return settings;
}

void GlintmarchGame::createCursors(SDL3App& app)
{
    const SDL3App::HotSpot tip{0, 0};
    // Indexed by direction filter, like the cursors' names.
    const char* const files[] = {"cursor.png", "cursor_left.png", "cursor_right.png"};
    // files has three entries, so the filter values used as indices must lie between 0 and 2.
    for (int32_t filter : {anyFacing, facingLeftOnly, facingRightOnly})
        app.addCursor(files[filter], tip, directionNames[filter]);
    for (int32_t filter : {anyFacing, facingLeftOnly, facingRightOnly}) {
        // Stacked cursors are named "<direction>_<trigger>", with no prefix for any-facing. That
        // gives one per filter and trigger, on top of the three plain cursors.
        const std::string prefix = filter == anyFacing ? "" : std::string(directionNames[filter]) + "_";
        // Triggers run from triggerBlocked up to, but not including, triggerCount.
        for (uint8_t trigger = triggerBlocked; trigger < triggerCount; ++trigger) {
            const std::string name = prefix + triggerInfos[trigger].textName;
            // A cursor pointing left carries its icon mirrored, so the icon faces the same way.
            app.addStackedCursor(files[filter], triggerInfos[trigger].icon, tip, name.c_str(),
                                 /*flipIcon=*/filter == facingLeftOnly);
        }
    }
    // The plain any-facing cursor, registered in the first loop, is the one shown at start.
    app.setCursor(directionNames[anyFacing]);
}
