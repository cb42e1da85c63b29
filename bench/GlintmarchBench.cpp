// Glintmarch simulation time per frame: four headless clients, each local for another
// player, exchange scripted orders through one delayed frame stream as the order
// sources deliver them; every client's frameAdvance is timed. Then the first game's
// order stream is replayed through one fresh client, unthrottled. Each frame's thread CPU
// time is measured next to its wall time, so that a frame the code made slow is told apart
// from one in which the machine ran something else. Run from the source folder (map images
// are read from data/):
//   build/GlintmarchBench [seconds of game, default 180]
#include <time.h>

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
#include "glintmarch/GlintmarchGame.h"
#include "glintmarch/RunningGlintmarch.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t playerCount = 4;
constexpr uint32_t framePeriodMicros = 16666;

struct Scenario {
    const char* name;
    uint8_t delay;
    // Orders only blockers, which hold the crowds between them; else every activity in turn.
    bool blockersOnly;
    // Every activity's supply, or 0 for the default supplies.
    int supply;
};

// The calling thread's CPU time in milliseconds.
double threadCpuMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Run {
    std::vector<double> frameMillis;
    std::vector<double> frameCpuMillis;
    GameResult result;
    std::vector<uint8_t> blob;
    bool clientsAgree = true;
    // Every player's order bytes, one entry per step.
    std::vector<std::vector<PlayerOrders>> sent;
};

GameSettings settingsFor(const GlintmarchGame& game, int seconds, int supply)
{
    GameSettings settings = game.makeDefaultSettings();
    settings.strings["Map"] = "Wrapped Ledges";
    settings.ints["Duration"] = seconds;
    settings.ints["Number to spawn"] = 200;
    settings.ints["Spawn interval"] = 1;
    if (supply > 0)
        for (const ActivityInfo& activity : activityInfos)
            settings.ints[activity.supplySetting] = supply;
    return settings;
}

std::unique_ptr<RunningGlintmarch> makeClient(const std::shared_ptr<GlintmarchGame>& game, const GameSettings& settings,
                                              int local, uint8_t delay)
{
    std::vector<uint16_t> slots;
    std::vector<std::string> names;
    for (size_t i = 0; i < playerCount; ++i) {
        slots.push_back(static_cast<uint16_t>(i));
        names.push_back("player" + std::to_string(i));
    }
    const GameStartInfo start(nullptr, nullptr, local, framePeriodMicros, delay, settings, slots, names, false);
    return std::make_unique<RunningGlintmarch>(game, start, lookup(game->maps(), "Wrapped Ledges"));
}

// Triple speed first; then every 20 steps a click at one of the player's marchlings.
PlayerOrders scriptedOrders(RunningGlintmarch& client, size_t player, uint32_t step, const Scenario& scenario)
{
    if (step == 0)
        return {0x01, 0x03};
    const uint32_t phase = step + 5 * static_cast<uint32_t>(player);
    const auto& marchlings = client.players()[player].marchlings();
    if (phase % 20 == 0 && !marchlings.empty()) {
        const uint32_t n = phase / 20;
        const Marchling& target = marchlings[(n * 37) % marchlings.size()];
        const uint8_t activity = scenario.blockersOnly ? activityBlock : static_cast<uint8_t>(n % activityCount);
        client.injectOrder(std::to_string(target.x) + "," + std::to_string(target.y) + " " +
                           activityInfos[activity].textName);
    }
    return client.takeLocalOrders();
}

FrameOrders arrivingOrders(const std::vector<std::vector<PlayerOrders>>& sent, uint32_t step, uint8_t delay)
{
    FrameOrders frame(sent.size());
    if (step >= delay)
        for (size_t j = 0; j < sent.size(); ++j)
            frame[j] = sent[j][step - delay];
    return frame;
}

Run runClients(const std::shared_ptr<GlintmarchGame>& game, const GameSettings& settings, const Scenario& scenario)
{
    std::vector<std::unique_ptr<RunningGlintmarch>> clients;
    for (size_t i = 0; i < playerCount; ++i)
        clients.push_back(makeClient(game, settings, static_cast<int>(i), scenario.delay));
    Run run;
    run.sent.resize(playerCount);
    for (uint32_t step = 0;; ++step) {
        bool anyRunning = false;
        std::vector<PlayerOrders> local(playerCount);
        for (size_t i = 0; i < playerCount; ++i) {
            RunningGlintmarch& client = *clients[i];
            if (!client.isFinished())
                local[i] = scriptedOrders(client, i, step, scenario);
            anyRunning = anyRunning || !client.isFinishedAfterDelay();
            run.sent[i].push_back(local[i]);
        }
        if (!anyRunning)
            break;
        for (size_t i = 0; i < playerCount; ++i) {
            if (clients[i]->isFinishedAfterDelay())
                continue;
            const FrameOrders frame = arrivingOrders(run.sent, step, scenario.delay);
            const double cpuBegin = threadCpuMillis();
            const Clock::time_point begin = Clock::now();
            clients[i]->frameAdvance(frame, local[i]);
            run.frameMillis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
            run.frameCpuMillis.push_back(threadCpuMillis() - cpuBegin);
        }
    }
    for (size_t i = 0; i < playerCount; ++i) {
        GameResult result;
        clients[i]->result(result);
        const std::vector<uint8_t> blob = encodeGameResult(result);
        if (i == 0) {
            run.result = result;
            run.blob = blob;
        }
        run.clientsAgree = run.clientsAgree && blob == run.blob;
    }
    return run;
}

// The recorded stream through one client, as a replay feeds it: its own orders at once,
// everybody's delayFrames steps later.
double replaySeconds(const std::shared_ptr<GlintmarchGame>& game, const GameSettings& settings, uint8_t delay,
                     const std::vector<std::vector<PlayerOrders>>& sent, std::vector<uint8_t>& blob)
{
    const Clock::time_point begin = Clock::now();
    std::unique_ptr<RunningGlintmarch> client = makeClient(game, settings, 0, delay);
    for (uint32_t step = 0; !client->isFinishedAfterDelay(); ++step)
        client->frameAdvance(arrivingOrders(sent, step, delay), sent[0][step]);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    GameResult result;
    client->result(result);
    blob = encodeGameResult(result);
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 180;
    const auto game = std::make_shared<GlintmarchGame>();
    const Scenario scenarios[] = {
        {"every activity, default supplies, delay 15", 15, false, 0},
        {"blockers holding crowds, default supplies, delay 35", 35, true, 0},
        {"every activity, 100 of each order, delay 15", 15, false, 100},
        {"blockers holding crowds, 100 of each order, delay 35", 35, true, 100},
    };
    std::printf("4 players x 200 marchlings at triple speed on Wrapped Ledges, %d seconds\n", seconds);
    std::printf(
        "per client and frame, wall time / thread CPU time in ms; slowest: CPU time of the slowest wall frame\n");
    std::printf("%-55s %15s %15s %17s %9s  %s\n", "scenario", "mean", "p99", "max", "slowest", "checksum");
    std::vector<std::vector<PlayerOrders>> firstStream;
    std::vector<uint8_t> firstBlob;
    bool agree = true;
    for (const Scenario& scenario : scenarios) {
        const Run run = runClients(game, settingsFor(*game, seconds, scenario.supply), scenario);
        const size_t slowest = static_cast<size_t>(std::max_element(run.frameMillis.begin(), run.frameMillis.end()) -
                                                   run.frameMillis.begin());
        std::printf("%-55s %7.3f/%-7.3f %7.3f/%-7.3f %8.2f/%-8.2f %9.2f  %016" PRIx64 " (frame %u)%s\n", scenario.name,
                    mean(run.frameMillis), mean(run.frameCpuMillis), percentile(run.frameMillis, 0.99),
                    percentile(run.frameCpuMillis, 0.99), percentile(run.frameMillis, 1.0),
                    percentile(run.frameCpuMillis, 1.0), run.frameCpuMillis[slowest], run.result.stateChecksum,
                    run.result.frame, run.clientsAgree ? "" : " CLIENTS DISAGREE");
        std::fflush(stdout);
        agree = agree && run.clientsAgree;
        if (firstStream.empty()) {
            firstStream = run.sent;
            firstBlob = run.blob;
        }
    }
    std::vector<uint8_t> replayBlob;
    const double replay = replaySeconds(game, settingsFor(*game, seconds, scenarios[0].supply), scenarios[0].delay,
                                        firstStream, replayBlob);
    std::printf("%-55s %9.2f s%s\n", "replay of the first game, one client, unthrottled", replay,
                replayBlob == firstBlob ? "" : " RESULT DIFFERS");
    agree = agree && replayBlob == firstBlob;
    return agree ? 0 : 1;
}
