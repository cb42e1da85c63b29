#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameResult.h"
#include "MapLookup.h"
#include "RunningGlintmarchFixture.h"
#include "glintmarch/GlintmarchSettings.h"

using namespace glintmarch_test;

namespace {

// Order bytes no client would send, as a faulty or hostile peer might.
const std::vector<PlayerOrders> malformedOrders = {
    {0x00, 0xFF, 0xFF, 0x00, 0x00},              // no such marchling
    {0x00, 0x00, 0x00, 0x09, 0x00},              // no such activity
    {0x00, 0x00, 0x00, 0x00, 0x07},              // no such trigger
    {0x80, 0x00, 0x00, 0x34, 0x12, 0x00, 0x00},  // id that does not match
    {0x00, 0x00},                                // cut short
    {0x01},                                      // walk speed without its byte
    {0x05, 0x01, 0x02},                          // no such kind
    {0x01, 0xFF},                                // absurd walk speed
};

const char* const directions[] = {"", " left", " right"};

// What player `player` does in step `step`: order bytes to send directly, an order text
// aimed at one of its marchlings, or nothing.
struct ScriptedStep {
    PlayerOrders bytes;
    std::string text;
};

// Without clicks the players only change their walk speed (0 counts as 1) and send
// malformed bytes, so every marchling walks on until it reaches an exit.
ScriptedStep scriptFor(const RunningGlintmarch& client, int player, uint32_t step, bool clicks)
{
    ScriptedStep result;
    const uint32_t phase = step + 11 * static_cast<uint32_t>(player);
    if (phase % 211 == 50) {
        result.bytes = malformedOrders[(phase / 211) % malformedOrders.size()];
    } else if (phase % 97 == 20) {
        result.bytes = {0x01, static_cast<uint8_t>((phase / 97) % 4)};
    } else if (clicks && phase % 23 == 5) {
        const auto& marchlings = client.players()[static_cast<size_t>(player)].marchlings();
        if (!marchlings.empty()) {
            const uint32_t n = phase / 23;
            const Marchling& target = marchlings[n % marchlings.size()];
            result.text = std::to_string(target.x + 3) + "," + std::to_string(target.y - 2) + " " +
                activityInfos[n % activityCount].textName + " " + triggerInfos[(n / 2) % triggerCount].textName +
                directions[(n / 3) % 3];
        }
    }
    return result;
}

struct ClientsRun {
    std::vector<GameResult> results;
    std::vector<std::vector<uint8_t>> blobs;
    int appliedOrders = 0;
};

// Every client is local for a different player; every client's orders reach the others
// delayFrames steps later through one shared frame stream, as the order sources deliver
// them, and each client also gets its own orders back at once.
// Map images are read from dataFolder; the map's digest must match them.
ClientsRun runClients(const std::shared_ptr<GlintmarchGame>& game, const std::string& dataFolder, const MapInfo& map,
                      std::vector<uint16_t> slots, uint8_t delay, GameSettings settings, bool clicks)
{
    settings.strings[IGame::mapSetting] = map.name;
    const size_t n = slots.size();
    std::vector<std::unique_ptr<RunningGlintmarch>> clients;
    for (size_t i = 0; i < n; ++i)
        clients.push_back(std::make_unique<RunningGlintmarch>(
            game, makeStart(settings, static_cast<int>(i), slots, delay), map, dataFolder));

    std::vector<std::vector<PlayerOrders>> sent(n);
    ClientsRun run;
    for (uint32_t step = 0;; ++step) {
        bool anyRunning = false;
        std::vector<PlayerOrders> local(n);
        for (size_t i = 0; i < n; ++i) {
            RunningGlintmarch& client = *clients[i];
            if (client.isFinishedAfterDelay() || client.isFinished()) {
                sent[i].push_back({});
                anyRunning = anyRunning || !client.isFinishedAfterDelay();
                continue;
            }
            anyRunning = true;
            ScriptedStep scripted = scriptFor(client, static_cast<int>(i), step, clicks);
            if (!scripted.text.empty())
                client.injectOrder(scripted.text);
            local[i] = scripted.bytes.empty() ? client.takeLocalOrders() : scripted.bytes;
            sent[i].push_back(local[i]);
        }
        if (!anyRunning)
            break;
        for (size_t i = 0; i < n; ++i) {
            if (clients[i]->isFinishedAfterDelay())
                continue;
            FrameOrders frame(n);
            for (size_t j = 0; j < n; ++j)
                if (step >= delay)
                    frame[j] = sent[j][step - delay];
            clients[i]->frameAdvance(frame, local[i]);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        GameResult result;
        clients[i]->result(result);
        run.results.push_back(result);
        run.blobs.push_back(encodeGameResult(result));
        const PlayerState& own = clients[i]->players()[i];
        for (uint8_t activity = 0; activity < activityCount; ++activity)
            run.appliedOrders +=
                lookup(settings.ints, activityInfos[activity].supplySetting) - own.orderCounts()[activity];
    }
    return run;
}

// The shipped digests do not apply to the test images.
MapInfo onTestImages(MapInfo map)
{
    map.expectedImageDigest = 0;
    return map;
}

GameSettings quickSettings(const GlintmarchGame& game)
{
    GameSettings settings = game.makeDefaultSettings();
    settings.ints[durationSetting] = 30;
    settings.ints[numberToSpawnSetting] = 12;
    settings.ints[spawnIntervalSetting] = 4;
    return settings;
}

struct Case {
    const char* map;
    std::vector<uint16_t> slots;
};

// The map's name without spaces or punctuation, as a test name may carry it.
std::string nameOfMap(const std::string& map)
{
    std::string name = map;
    name.erase(
        std::remove_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
        name.end());
    return name;
}

void PrintTo(const Case& scenario, std::ostream* out)
{
    *out << '"' << scenario.map << "\" for " << scenario.slots.size() << " players";
}

class GlintmarchDeterminism : public ::testing::TestWithParam<std::tuple<Case, int>> {};

TEST_P(GlintmarchDeterminism, EveryClientComputesTheSameResult)
{
    static const MapImageFolder images;
    const auto& [scenario, delay] = GetParam();
    auto game = std::make_shared<GlintmarchGame>(images.folder());
    ClientsRun run = runClients(game, images.folder(), onTestImages(lookup(game->maps(), scenario.map)), scenario.slots,
                                static_cast<uint8_t>(delay), quickSettings(*game), true);
    ASSERT_EQ(run.results.size(), scenario.slots.size());
    // The time limit ends the game, at the same frame on every client.
    EXPECT_EQ(run.results[0].frame, 1800u + static_cast<uint32_t>(delay));
    for (size_t i = 1; i < run.blobs.size(); ++i)
        EXPECT_EQ(run.blobs[i], run.blobs[0]) << "client " << i;
    EXPECT_GT(run.appliedOrders, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, GlintmarchDeterminism,
    ::testing::Combine(::testing::Values(Case{"Wrapped Ledges", {0, 1}}, Case{"Wrapped Ledges", {0, 1, 2, 3}},
                                         Case{"Cauldrons", {0, 1, 2}}, Case{"Astral Steps", {0, 1, 2, 3}},
                                         Case{"Mosh pit", {0, 1, 2, 3}}),
                       ::testing::Values(1, 15, 35, 59, 255)),
    [](const ::testing::TestParamInfo<std::tuple<Case, int>>& info) {
        const Case& scenario = std::get<0>(info.param);
        return nameOfMap(scenario.map) + "_" + std::to_string(scenario.slots.size()) + "players_delay" +
            std::to_string(std::get<1>(info.param));
    });

// Every marchling leaves quickly, each player's last one at a different step: every
// client sees the last one leave at another frame, yet all report the same result.
TEST(GlintmarchDeterminismEarlyEnd, ClientsReportTheSameBytes)
{
    MapImageFolder images;
    TerrainImage small(512, 256);
    small.fill(0, 0, 512, 20, rock);
    small.fill(0, 20, 512, 10, ground);
    images.save(small, "world2.png");
    auto game = std::make_shared<GlintmarchGame>(images.folder());
    MapInfo map = lookup(game->maps(), "Cauldrons");
    map.repeatX = 1;
    map.spawnPoints = {{100, 60}, {300, 60}, {400, 60}};
    map.spawnFacing = {true, false, true};
    map.exitPoints = {{330, 30}, {150, 30}, {470, 30}};
    GameSettings settings = quickSettings(*game);
    settings.ints[numberToSpawnSetting] = 3;
    for (uint8_t delay : {uint8_t{1}, uint8_t{15}, uint8_t{35}}) {
        SCOPED_TRACE(int(delay));
        ClientsRun run =
            runClients(game, images.folder(), onTestImages(map), {0, 1, 2}, delay, settings, /*clicks=*/false);
        EXPECT_LT(run.results[0].frame, 1800u);
        for (size_t i = 1; i < run.blobs.size(); ++i)
            EXPECT_EQ(run.blobs[i], run.blobs[0]) << "client " << i;
        int64_t exited = 0;
        for (const auto& team : run.results[0].teamScores)
            exited += team[0];
        EXPECT_EQ(exited, 9);
    }
}

// Marchlings that reach an exit within the local player's first delayFrames steps, which
// that client runs ahead before the game starts: one spawn lies inside its exit's radius,
// the other falls into its exit a few steps after spawning. Every client must count them
// at the same step of their player.
TEST(GlintmarchDeterminismExitDuringTheLead, ClientsReportTheSameBytesAtEveryDelay)
{
    MapImageFolder images;
    TerrainImage small(512, 256);
    small.fill(0, 0, 512, 20, rock);
    images.save(small, "world2.png");
    auto game = std::make_shared<GlintmarchGame>(images.folder());
    MapInfo map = lookup(game->maps(), "Cauldrons");
    map.repeatX = 1;
    map.spawnPoints = {{100, 24}, {300, 70}, {400, 40}};
    map.spawnFacing = {true, false, true};
    map.exitPoints = {{100, 20}, {300, 20}, {400, 20}};
    GameSettings settings = quickSettings(*game);
    settings.ints[numberToSpawnSetting] = 4;
    settings.ints[spawnIntervalSetting] = 1;
    for (uint8_t delay : {uint8_t{1}, uint8_t{6}, uint8_t{7}, uint8_t{15}, uint8_t{59}, uint8_t{255}}) {
        SCOPED_TRACE(int(delay));
        ClientsRun run =
            runClients(game, images.folder(), onTestImages(map), {0, 1, 2}, delay, settings, /*clicks=*/false);
        for (size_t i = 1; i < run.blobs.size(); ++i)
            EXPECT_EQ(run.blobs[i], run.blobs[0]) << "client " << i;
        ASSERT_EQ(run.results[0].teamScores.size(), 3u);
        for (const auto& team : run.results[0].teamScores)
            EXPECT_EQ(team[0], 4);
    }
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// Scripted games on the shipped maps, their results pinned bit for bit: a compiler, an
// optimisation level or a change of code that moves any of them fails here. Only an
// intended change of the rules or of a map may change a pinned value, and says so.
struct PinnedGame {
    const char* map;
    std::vector<uint16_t> slots;
    uint8_t delay;
    uint64_t checksum;
    const char* blob;
};

class GlintmarchPinnedResults : public ::testing::TestWithParam<PinnedGame> {};

TEST_P(GlintmarchPinnedResults, ScriptedGameEndsWithThePinnedResult)
{
    const PinnedGame& pinned = GetParam();
    auto game = std::make_shared<GlintmarchGame>();
    GameSettings settings = quickSettings(*game);
    settings.ints[durationSetting] = 45;
    ClientsRun run = runClients(game, "data/", lookup(game->maps(), pinned.map), pinned.slots, pinned.delay, settings,
                                /*clicks=*/true);
    for (size_t i = 1; i < run.blobs.size(); ++i)
        EXPECT_EQ(run.blobs[i], run.blobs[0]) << "client " << i;
    EXPECT_EQ(run.results[0].stateChecksum, pinned.checksum) << std::hex << run.results[0].stateChecksum;
    EXPECT_EQ(hex(run.blobs[0]), pinned.blob);
}

INSTANTIATE_TEST_SUITE_P(
    ShippedMaps, GlintmarchPinnedResults,
    ::testing::Values(
        PinnedGame{"Wrapped Ledges",
                   {0, 1, 2, 3},
                   15,
                   0xc472ea65b99f2b83,
                   "9b0a00000200000000000000020000000000000000000000000000000000000000000000020000000000000000000000000"
                   "000000000000000000000832b9fb965ea72c4"},
        PinnedGame{"Cauldrons",
                   {0, 1, 2},
                   35,
                   0xc0747daf9022faaa,
                   "af0a00000300000000000000020000000000000000000000000000000000000000000000020000000000000000000000000"
                   "000000000000000000000020000000000000014000000000000006035f9ffffffffffaafa2290af7d74c0"},
        PinnedGame{"Astral Steps",
                   {0, 1},
                   1,
                   0x6eda2074ad70a3ff,
                   "8d0a00000100000000000000020000000000000000000000000000000000000000000000ffa370ad7420da6e"},
        PinnedGame{"Mosh pit",
                   {0, 1, 2, 3},
                   59,
                   0x228732e5e01b85aa,
                   "c70a0000020000000000000002000000000000000a00000000000000802afbffffffffff020000000000000000000000000"
                   "000000000000000000000aa851be0e5328722"},
        PinnedGame{"Tutorial 3: bridge",
                   {0},
                   15,
                   0xba2fcfab7f397f8a,
                   "9b0a000001000000000000000200000000000000000000000000000000000000000000008a7f397fabcf2fba"}),
    [](const ::testing::TestParamInfo<PinnedGame>& info) {
        return nameOfMap(info.param.map) + "Delay" + std::to_string(info.param.delay);
    });

}  // namespace
