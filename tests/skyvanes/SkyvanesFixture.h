#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MapLookup.h"
#include "StartRecords.h"
#include "skyvanes/RunningSkyvanes.h"
#include "skyvanes/SkyvanesGame.h"

namespace skyvanes_test {

// A running game of the shipped map, read from the data folder of the source tree.
inline std::unique_ptr<RunningSkyvanes> makeRunning(const std::shared_ptr<SkyvanesGame>& game,
                                                    const GameStartInfo& start)
{
    return std::make_unique<RunningSkyvanes>(game, start, lookup(game->maps(), SkyvanesGame::emptyBerth));
}

inline GameSettings settingsWith(const SkyvanesGame& game, int duration, int missileSpeed = 55)
{
    GameSettings settings = game.makeDefaultSettings();
    settings.ints[SkyvanesGame::durationSetting] = duration;
    settings.ints[SkyvanesGame::missileSpeedSetting] = missileSpeed;
    return settings;
}

}  // namespace skyvanes_test

#include <random>

#include "GameResult.h"
#include "skyvanes/SkyvanesOrders.h"

namespace skyvanes_test {

// A pilot's order bytes, step by step: bursts of flying (thrust, turns, brakes), lock
// searches and shots when it fights, and now and then bytes no client would send. A
// fighting pilot first crosses most of the way to the world's centre, which its ship faces
// at the start, so that the ships come within reach of each other's lock search: it
// thrusts for approachThrustSteps steps and brakes for approachBrakeSteps more.
class ScriptedPilot {
public:
    static constexpr uint32_t approachThrustSteps = 61;
    static constexpr uint32_t approachBrakeSteps = 64;

    ScriptedPilot(size_t player, bool fights)
        : player_(player), fights_(fights), random_(static_cast<uint32_t>(1000 + player))
    {
    }

    PlayerOrders next(uint32_t step)
    {
        if (fights_ && step < approachThrustSteps + approachBrakeSteps) {
            if (step == 0)
                return {thrustBit};
            return step == approachThrustSteps ? PlayerOrders{brakeBit} : PlayerOrders{};
        }
        const uint32_t phase = step + 37 * static_cast<uint32_t>(player_);
        const uint32_t draw = random_() % 100;
        if (draw < 3 && fights_) {
            // Random bytes, top bits and extra bytes included.
            PlayerOrders bytes(1 + random_() % 3);
            for (uint8_t& byte : bytes)
                byte = static_cast<uint8_t>(random_());
            return bytes;
        }
        if (phase % 9 != 0)
            return {};
        static constexpr uint8_t flying[] = {thrustBit,
                                             thrustBit | turnLeftBit,
                                             0,
                                             brakeBit,
                                             turnRightBit,
                                             thrustBit | turnRightBit,
                                             turnLeftBit | turnRightBit | thrustBit | brakeBit,
                                             turnLeftBit};
        // A calm pilot thrusts and brakes by turns and circles.
        uint8_t byte =
            fights_ ? flying[(phase / 45) % std::size(flying)] : (phase % 18 == 0 ? thrustBit : brakeBit | turnLeftBit);
        if (fights_ && phase % 36 == 0)
            byte |= lockBit;
        if (fights_ && phase % 18 == 9)
            byte |= fireBit;
        return {byte};
    }

private:
    size_t player_;
    bool fights_;
    std::mt19937 random_;
};

struct ClientsRun {
    std::vector<GameResult> results;
    std::vector<std::vector<uint8_t>> blobs;
    // Seen on client 0: the most missiles in flight at once and the health lost in all.
    size_t mostMissiles = 0;
    int64_t healthLost = 0;
    // Every player's bytes, one entry per step, as the order stream carried them.
    std::vector<std::vector<PlayerOrders>> sent;
};

// Every client is local for a different player; each client's orders reach every client
// delayFrames steps later through one shared frame stream, as the order sources deliver
// them, and each client also gets its own orders back at once.
inline ClientsRun runClients(const std::shared_ptr<SkyvanesGame>& game, size_t players, uint8_t delay,
                             const GameSettings& settings, bool fights = true)
{
    std::vector<std::unique_ptr<RunningSkyvanes>> clients;
    std::vector<ScriptedPilot> pilots;
    for (size_t i = 0; i < players; ++i) {
        clients.push_back(makeRunning(game, makeStart(settings, static_cast<int>(i), firstSlots(players), delay)));
        pilots.emplace_back(i, fights);
    }
    ClientsRun run;
    run.sent.resize(players);
    for (uint32_t step = 0;; ++step) {
        bool anyRunning = false;
        std::vector<PlayerOrders> local(players);
        for (size_t i = 0; i < players; ++i) {
            RunningSkyvanes& client = *clients[i];
            anyRunning = anyRunning || !client.isFinishedAfterDelay();
            if (!client.isFinished())
                local[i] = pilots[i].next(step);
            run.sent[i].push_back(local[i]);
        }
        if (!anyRunning)
            break;
        for (size_t i = 0; i < players; ++i) {
            if (clients[i]->isFinishedAfterDelay())
                continue;
            FrameOrders frame(players);
            if (step >= delay)
                for (size_t j = 0; j < players; ++j)
                    frame[j] = run.sent[j][step - delay];
            clients[i]->frameAdvance(frame, local[i]);
        }
        run.mostMissiles = std::max(run.mostMissiles, clients[0]->missiles().size());
    }
    for (const auto& client : clients) {
        GameResult result;
        client->result(result);
        run.results.push_back(result);
        run.blobs.push_back(encodeGameResult(result));
    }
    for (const ShipState& ship : clients[0]->ships())
        run.healthLost += 500 - ship.health;
    return run;
}

}  // namespace skyvanes_test
