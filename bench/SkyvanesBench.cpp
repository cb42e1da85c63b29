// Skyvanes timings, as a plain program run from the source folder (the map image is read
// from data/):
//   build/SkyvanesBench [seconds of game, default 180]
// 1. CollisionBitmap::expandByRadius(10) of the 2560 x 2560 world of "The Empty Berth".
// 2. frameAdvance of four ships in a missile storm: every ship locked and firing whenever
//    fewer than 160 missiles fly, guided missiles homing; ships are kept alive and loaded
//    between frames, outside the timing.
// 3. Four clients, each local for another player, play a whole game of pilots that fly,
//    lock and now and then fire, exchanging orders through one delayed frame stream; the
//    first client's stream is then replayed through one fresh client, unthrottled.
// Exits with 1 if the clients or the replay disagree.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "GameResult.h"
#include "GameStartInfo.h"
#include "MapLookup.h"
#include "skyvanes/RunningSkyvanes.h"
#include "skyvanes/SkyvanesGame.h"
#include "skyvanes/SkyvanesOrders.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t playerCount = 4;
constexpr uint8_t delayFrames = 15;
constexpr size_t stormMissiles = 160;

// Every client gets the same slots and names, a 16666 µs frame period and delay 15, and differs
// only in `local`, the player whose orders it takes as its own.
std::unique_ptr<RunningSkyvanes> makeClient(const std::shared_ptr<SkyvanesGame>& game, const GameSettings& settings,
                                            int local)
{
    std::vector<uint16_t> slots;
    std::vector<std::string> names;
    for (size_t i = 0; i < playerCount; ++i) {
        slots.push_back(static_cast<uint16_t>(i));
        names.push_back("player" + std::to_string(i));
    }
    const GameStartInfo start(nullptr, nullptr, local, 16666, delayFrames, settings, slots, names, false);
    return std::make_unique<RunningSkyvanes>(game, start, lookup(game->maps(), SkyvanesGame::emptyBerth));
}

// Times 30 expansions of the same terrain. The width check stops the program if a hull comes back
// the wrong size. percentile(millis, 0.0) gives the minimum because the index min(size - 1, 0)
// picks the first sorted value.
void benchExpansion(const RunningSkyvanes& client)
{
    std::vector<double> millis;
    for (int i = 0; i < 30; ++i) {
        const Clock::time_point begin = Clock::now();
        const CollisionBitmap hull = client.terrain().expandByRadius(10);
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        if (hull.width() != client.terrain().width())
            std::abort();
    }
    const std::string label = "expandByRadius(10), " + std::to_string(client.terrain().width()) + " x " +
        std::to_string(client.terrain().height());
    std::printf("%-58s mean %7.2f ms  min %7.2f ms  max %7.2f ms\n", label.c_str(), mean(millis),
                percentile(millis, 0.0), percentile(millis, 1.0));
}

// A single client advances all four ships. Each step first resets every ship: ship k locks onto
// ship k+1 (ship 3 onto ship 0), gets 40 missiles and 500 health, and has its death cleared. This
// way no ship dies or runs dry, and this reset stays outside the timed call.
void benchStorm(const std::shared_ptr<SkyvanesGame>& game, const GameSettings& settings)
{
    std::unique_ptr<RunningSkyvanes> client = makeClient(game, settings, 0);
    std::vector<double> micros;
    double missilesInFlight = 0;
    for (uint32_t step = 0; step < 6000; ++step) {
        for (size_t k = 0; k < playerCount; ++k) {
            ShipState& ship = client->arrangeShips()[k];
            ship.lockTarget = static_cast<uint16_t>((k + 1) % playerCount);
            ship.missiles = 40;
            ship.health = 500;
            ship.deathFrame.reset();
        }
        // Client 0 is local for ship 0, so its predicted ship is set to the freshly arranged ship
        // 0.
        client->arrangePredictedShip() = client->ships()[0];
        // The fire bit goes to all four ships together, and only while fewer than 160 missiles
        // fly, which holds the storm near that size.
        const bool fire = client->missiles().size() < stormMissiles;
        FrameOrders orders(playerCount);
        for (size_t k = 0; k < playerCount; ++k) {
            // Each 40-step span, the ship with (step / 40 + k) % 3 == 0 thrusts and turns left,
            // and the others brake and turn right. For example, at step 85 ship 1 has 2 + 1 = 3,
            // so it thrusts.
            const uint8_t keys = (step / 40 + k) % 3 == 0 ? thrustBit | turnLeftBit : brakeBit | turnRightBit;
            orders[k] = {static_cast<uint8_t>(keys | (fire ? fireBit : 0))};
        }
        const size_t before = client->missiles().size();
        const Clock::time_point begin = Clock::now();
        client->frameAdvance(orders, orders[0]);
        const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
        // Measured once the storm is up.
        if (step >= 1000 && before >= stormMissiles - 8) {
            micros.push_back(elapsed);
            missilesInFlight += static_cast<double>(before);
        }
    }
    std::printf("%-58s mean %7.2f us  p99 %7.2f us  max %7.2f us  (%zu frames, %.0f missiles)\n",
                "frameAdvance, 4 ships, missile storm", mean(micros), percentile(micros, 0.99), percentile(micros, 1.0),
                micros.size(), missilesInFlight / static_cast<double>(micros.size()));
}

// Calm flying by turns with thrust and brake; a lock search every 10 seconds and a shot
// every 20, so that the ships live through the whole game.
PlayerOrders pilotOrders(size_t player, uint32_t step)
{
    // The 97-step offset per player keeps the four pilots from pressing keys on the same frames.
    const uint32_t phase = step + 97 * static_cast<uint32_t>(player);
    // Only phases 0 and 9 of every 18 carry keys. Player 1 at step 8 has phase 105, and 105 % 18 =
    // 15, so it sends empty orders.
    if (phase % 18 != 0 && phase % 18 != 9)
        return {};
    // Phase 0 of 18 thrusts. Phase 9 brakes and turns, left for odd players and right for even
    // ones. Phase 0 itself also takes the lock bit, since 0 % 600 == 0.
    uint8_t byte = phase % 18 == 0 ? thrustBit : brakeBit | (player % 2 ? turnLeftBit : turnRightBit);
    if (phase % 600 == 0)
        byte |= lockBit;
    if (phase % 1200 == 594)
        byte |= fireBit;
    return {byte};
}

// Until step 15 every player's entry is empty. After that, step s carries what each player sent at
// step s - 15; for example, step 20 gets step 5's orders.
FrameOrders arrivingOrders(const std::vector<std::vector<PlayerOrders>>& sent, uint32_t step)
{
    FrameOrders frame(sent.size());
    if (step >= delayFrames)
        for (size_t j = 0; j < sent.size(); ++j)
            frame[j] = sent[j][step - delayFrames];
    return frame;
}

// Returns false if the four clients' encoded results differ or the replay's result differs from
// client 0's.
bool benchGameAndReplay(const std::shared_ptr<SkyvanesGame>& game, const GameSettings& settings)
{
    std::vector<std::unique_ptr<RunningSkyvanes>> clients;
    for (size_t i = 0; i < playerCount; ++i)
        clients.push_back(makeClient(game, settings, static_cast<int>(i)));
    std::vector<std::vector<PlayerOrders>> sent(playerCount);
    std::vector<double> micros;
    // The loop ends when client 0 is finished after the delay. All four clients advance each step
    // with the same frame, and each advance is timed into one shared sample.
    for (uint32_t step = 0; !clients[0]->isFinishedAfterDelay(); ++step) {
        std::vector<PlayerOrders> local(playerCount);
        for (size_t i = 0; i < playerCount; ++i) {
            if (!clients[i]->isFinished())
                local[i] = pilotOrders(i, step);
            // Empty orders are pushed even after a client has finished, so sent[i][step] always
            // belongs to that step.
            sent[i].push_back(local[i]);
        }
        const FrameOrders frame = arrivingOrders(sent, step);
        for (size_t i = 0; i < playerCount; ++i) {
            const Clock::time_point begin = Clock::now();
            clients[i]->frameAdvance(frame, local[i]);
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        }
    }
    std::vector<std::vector<uint8_t>> blobs;
    for (const auto& client : clients) {
        GameResult result;
        client->result(result);
        blobs.push_back(encodeGameResult(result));
    }
    const bool clientsAgree = std::all_of(blobs.begin(), blobs.end(), [&](const auto& b) { return b == blobs[0]; });
    GameResult first;
    clients[0]->result(first);
    std::printf("%-58s mean %7.2f us  p99 %7.2f us  max %7.2f us  %016" PRIx64 " (frame %u)%s\n",
                "whole game, 4 clients, per client and frame", mean(micros), percentile(micros, 0.99),
                percentile(micros, 1.0), first.stateChecksum, first.frame, clientsAgree ? "" : " CLIENTS DISAGREE");

    // The replay's clock starts before construction, so `seconds` includes building the client and
    // `setup` reports that part alone.
    const Clock::time_point begin = Clock::now();
    std::unique_ptr<RunningSkyvanes> replay = makeClient(game, settings, 0);
    const double setup = std::chrono::duration<double>(Clock::now() - begin).count();
    for (uint32_t step = 0; !replay->isFinishedAfterDelay(); ++step)
        replay->frameAdvance(arrivingOrders(sent, step), sent[0][step]);
    GameResult result;
    replay->result(result);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    const bool same = encodeGameResult(result) == blobs[0];
    std::printf("%-58s %7.3f s (of which %.3f s building the game)%s\n", "replay of that game, one client, unthrottled",
                seconds, setup, same ? "" : " RESULT DIFFERS");
    return clientsAgree && same;
}

}  // namespace

// One client is built here only to expand its terrain. The storm and the whole game each build
// their own clients from the same settings. A non-numeric argument makes atoi return 0 as the
// game's duration.
int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 180;
    const auto game = std::make_shared<SkyvanesGame>();
    GameSettings settings = game->makeDefaultSettings();
    settings.ints[SkyvanesGame::durationSetting] = seconds;
    std::unique_ptr<RunningSkyvanes> client = makeClient(game, settings, 0);
    benchExpansion(*client);
    benchStorm(game, settings);
    return benchGameAndReplay(game, settings) ? 0 : 1;
}
