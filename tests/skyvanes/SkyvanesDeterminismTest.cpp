/*
 * Runs whole games on several simulated clients and checks that they agree. A parameterised suite
 * covers 2 to 4 players with order delays from 1 to 35 frames. For each combination it checks that
 * every client's encoded result equals client 0's, and that the scripted pilots actually fought. A
 * pinned suite compares client 0's checksum and result blob with fixed values. Both suites drive
 * games through the fixture's runClients and settingsWith.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "GameResult.h"
#include "SkyvanesFixture.h"

using namespace skyvanes_test;

namespace {

class SkyvanesDeterminism : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(SkyvanesDeterminism, EveryClientComputesTheSameResult)
{
    // Static, so all parameter combinations share one game object.
    static const auto game = std::make_shared<SkyvanesGame>();
    const auto [players, delay] = GetParam();
    const ClientsRun run =
        runClients(game, static_cast<size_t>(players), static_cast<uint8_t>(delay), settingsWith(*game, 30));
    ASSERT_EQ(run.blobs.size(), static_cast<size_t>(players));
    for (size_t i = 1; i < run.blobs.size(); ++i)
        EXPECT_EQ(run.blobs[i], run.blobs[0]) << "client " << i;
    // The pilots really fought: missiles flew and hit or ships crashed.
    EXPECT_GE(run.mostMissiles, 3u);
    EXPECT_GT(run.healthLost, 0);
    // 30 seconds is 1800 frames at 60 a second. The bound allows the order delay on top, and a
    // game may end sooner when the ships die.
    EXPECT_LE(run.results[0].frame, 1800u + static_cast<uint32_t>(delay));
}

// Names come out as, for example, 2players_delay15.
INSTANTIATE_TEST_SUITE_P(PlayersAndDelays, SkyvanesDeterminism,
                         ::testing::Combine(::testing::Values(2, 3, 4), ::testing::Values(1, 15, 30, 35)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "players_delay" +
                                 std::to_string(std::get<1>(info.param));
                         });

// Writes two lowercase digits per byte, high nibble first, in the same form as the pinned blob
// strings.
std::string hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Whole scripted games with their results as they must stay: a change of compiler,
// optimisation level or simulation code that moves one bit shows here.
TEST(SkyvanesPinnedResults, ScriptedGamesEndWithTheirKnownChecksums)
{
    struct Case {
        size_t players;
        uint8_t delay;
        int duration, missileSpeed;
        bool fights;
        uint64_t checksum;
        const char* blob;
    };
    const Case cases[] = {
        {2, 15, 30, 55, true, 0xb9ec348f706f781f,
         "36050000020000000000000002000000000000006d00000000000000d85600000000000002000000000000000000000000000000cd55"
         "0000000000001f786f708f34ecb9"},
        {3, 1, 30, 70, true, 0xf7bd7e715a491c6b,
         "51040000030000000000000002000000000000003200000000000000ef47000000000000020000000000000000000000000000001c30"
         "00000000000002000000000000000000000000000000ce470000000000006b1c495a717ebdf7"},
        {4, 35, 60, 55, true, 0xb9b35af73fd512a4,
         "d805000004000000000000000200000000000000a300000000000000646100000000000002000000000000000000000000000000f827"
         "000000000000020000000000000000000000000000007e4c000000000000020000000000000000000000000000000c5f000000000000"
         "a412d53ff75ab3b9"},
        // Calm pilots who never fire: the time limit ends the game.
        {2, 15, 30, 55, false, 0xefe45f2bdd381202,
         "1707000002000000000000000200000000000000f40100000000000028760000000000000200000000000000c7010000000000002876"
         "000000000000021238dd2b5fe4ef"},
    };
    const auto game = std::make_shared<SkyvanesGame>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players, delay " + std::to_string(c.delay));
        const ClientsRun run =
            runClients(game, c.players, c.delay, settingsWith(*game, c.duration, c.missileSpeed), c.fights);
        // Only client 0 is compared here, because the parameterised suite already checks that all
        // clients agree.
        EXPECT_EQ(run.results[0].stateChecksum, c.checksum);
        EXPECT_EQ(hex(run.blobs[0]), c.blob);
    }
}

}  // namespace
