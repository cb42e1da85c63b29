#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "GameResult.h"
#include "SnarvelsFixture.h"
#include "snarvels/SnarvelsOrders.h"

using namespace snarvels_test;

namespace {

constexpr int32_t approachSpeed = 4 * pixel;

// Where player `player` steers in step `step`, read from the state every client shares:
// in turns towards its own exit, towards the first food, and round in circles; now and
// then bytes no client would send, of every length from 0 to 12. Towards a target it
// steers its velocity to 4 pixels a frame straight at it, so that it arrives rather than
// circles round it.
PlayerOrders scriptFor(const RunningSnarvels& client, size_t player, uint32_t step, std::mt19937& random)
{
    const uint32_t phase = step + 53 * static_cast<uint32_t>(player);
    if (phase % 37 == 0) {
        const size_t length = random() % 13;
        PlayerOrders bytes(length);
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(random());
        return bytes;
    }
    if (phase % 5 == 0)
        return {};
    const SnarvelState& head = client.snarvels()[player];
    FixedVector target = at(client.exits()[player].x, client.exits()[player].y);
    switch ((phase / 200) % 3) {
    case 0:
        break;
    case 1:
        if (!client.food().empty())
            target = at(client.food().front().x, client.food().front().y);
        break;
    default: {
        const double angle = phase * 0.05;
        return encodeSteeringOrder(
            {static_cast<int32_t>(std::cos(angle) * 16384), static_cast<int32_t>(std::sin(angle) * 16384)});
    }
    }
    const FixedVector wanted = scaleToLength(target - head.position, approachSpeed);
    const FixedVector towards = scaleToLength(wanted - head.velocity, steeringScale);
    return encodeSteeringOrder({towards.x, towards.y});
}

struct ClientsRun {
    std::vector<std::vector<uint8_t>> blobs;
    std::vector<GameResult> results;
    // The blob of one more client, local for player 0, that never gets its orders echoed.
    std::vector<uint8_t> blobWithoutEcho;
    int64_t totalScore = 0;
    int foodEaten = 0;
};

// Every client is local for a different player; every player's orders reach every client
// delayFrames steps later through one shared frame stream, as the order sources deliver
// them, and each client also gets its own orders back at once.
ClientsRun runClients(const std::shared_ptr<SnarvelsGame>& game, std::vector<uint16_t> slots, uint8_t delay,
                      int seconds, uint32_t seed)
{
    GameSettings settings = game->makeDefaultSettings();
    settings.ints[SnarvelsGame::durationSetting] = seconds;
    const size_t n = slots.size();
    std::vector<std::unique_ptr<RunningSnarvels>> clients;
    for (size_t i = 0; i <= n; ++i)
        clients.push_back(shippedGame(game, makeStart(settings, static_cast<int>(i % n), slots, delay)));
    RunningSnarvels& withoutEcho = *clients.back();

    std::vector<std::mt19937> randoms;
    for (size_t i = 0; i < n; ++i)
        randoms.emplace_back(seed + static_cast<uint32_t>(i));
    std::vector<std::vector<PlayerOrders>> sent(n);
    ClientsRun run;
    size_t foodBefore = 0;
    for (uint32_t step = 0; !clients[0]->isFinishedAfterDelay(); ++step) {
        std::vector<PlayerOrders> local(n);
        for (size_t i = 0; i < n; ++i) {
            if (!clients[i]->isFinished())
                local[i] = scriptFor(*clients[i], i, step, randoms[i]);
            sent[i].push_back(local[i]);
        }
        FrameOrders frame(n);
        if (step >= delay)
            for (size_t j = 0; j < n; ++j)
                frame[j] = sent[j][step - delay];
        foodBefore = clients[0]->food().size();
        for (size_t i = 0; i < n; ++i)
            clients[i]->frameAdvance(frame, local[i]);
        withoutEcho.frameAdvance(frame, {});
        if (clients[0]->food().size() < foodBefore)
            run.foodEaten += static_cast<int>(foodBefore - clients[0]->food().size());
    }
    for (size_t i = 0; i <= n; ++i) {
        EXPECT_TRUE(clients[i]->isFinishedAfterDelay()) << "client " << i;
        GameResult result;
        clients[i]->result(result);
        if (i == n) {
            run.blobWithoutEcho = encodeGameResult(result);
            continue;
        }
        run.results.push_back(result);
        run.blobs.push_back(encodeGameResult(result));
    }
    for (const std::vector<int64_t>& player : run.results[0].teamScores)
        run.totalScore += player[0];
    return run;
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    for (uint8_t byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

const std::shared_ptr<SnarvelsGame>& snarvels()
{
    static const auto game = std::make_shared<SnarvelsGame>(shippedDataFolder());
    return game;
}

class SnarvelsDeterminism : public ::testing::TestWithParam<std::tuple<size_t, int>> {};

TEST_P(SnarvelsDeterminism, EveryClientComputesTheSameResult)
{
    const auto& [players, delay] = GetParam();
    const ClientsRun run = runClients(snarvels(), firstSlots(players), static_cast<uint8_t>(delay), 40, 77);
    ASSERT_EQ(run.blobs.size(), players);
    EXPECT_EQ(run.results[0].frame, 2400u + static_cast<uint32_t>(delay));
    EXPECT_EQ(run.results[0].teamScores.size(), players);
    for (size_t i = 1; i < run.blobs.size(); ++i)
        EXPECT_EQ(run.blobs[i], run.blobs[0]) << "client " << i;
    // The predicted head is the local player's own: it never reaches the shared state.
    EXPECT_EQ(run.blobWithoutEcho, run.blobs[0]);
    EXPECT_GT(run.foodEaten, 0);
    EXPECT_GT(run.totalScore, 0);
}

INSTANTIATE_TEST_SUITE_P(Players, SnarvelsDeterminism,
                         ::testing::Combine(::testing::Values(size_t{2}, size_t{3}, size_t{4}),
                                            ::testing::Values(1, 15, 35)),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, int>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "players_delay" +
                                 std::to_string(std::get<1>(info.param));
                         });

// Scripted games whose outcome is pinned: a change that alters what any client computes
// shows here first.
TEST(SnarvelsPinnedGames, ScriptedGamesEndWithTheirKnownResults)
{
    struct Pinned {
        const char* name;
        std::vector<uint16_t> slots;
        uint8_t delay;
        uint32_t seed;
        const char* blob;
    };
    const Pinned games[] = {
        {"two players, delay 15",
         {0, 1},
         15,
         5,
         "1707000002000000000000000200000000000000ee0200000000000000000000000000000200000000000000ee0200000000000000000"
         "000000000009ffd0d5140e99f29"},
        {"four players, delay 1",
         {0, 1, 2, 3},
         1,
         6,
         "0907000004000000000000000200000000000000ee0200000000000000000000000000000200000000000000520300000000000000000"
         "000000000000200000000000000ee0200000000000021000000000000000200000000000000ee02000000000000000000000000000080"
         "7b96994f82e3f9"},
        {"three players out of slot order, delay 35",
         {2, 0, 3},
         35,
         7,
         "2b07000003000000000000000200000000000000ee0200000000000000000000000000000200000000000000a00200000000000000000"
         "00000000000020000000000000000000000000000003400000000000000546f423a9267048a"},
    };
    for (const Pinned& pinned : games) {
        SCOPED_TRACE(pinned.name);
        const ClientsRun run = runClients(snarvels(), pinned.slots, pinned.delay, 30, pinned.seed);
        for (size_t i = 1; i < run.blobs.size(); ++i)
            EXPECT_EQ(run.blobs[i], run.blobs[0]) << "client " << i;
        EXPECT_EQ(hex(run.blobs[0]), pinned.blob);
    }
}

}  // namespace
