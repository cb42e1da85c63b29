// Snarvels simulation time. First one frameAdvance of a crowded frame, timed again and
// again from the same state: 4 snarvels whose bodies zigzag through 1000 corners each,
// 15 foods on the map and two bodies pouring into their exits. Then a whole default game
// of 4 players with scripted steering, replayed unthrottled through one fresh client as
// a recording would feed it. Run from the source folder (the map is read from data/):
//   build/SnarvelsBench [timed frames, default 5000]
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "GameResult.h"
#include "GameStartInfo.h"
#include "MapLookup.h"
#include "snarvels/RunningSnarvels.h"
#include "snarvels/SnarvelsGame.h"
#include "snarvels/SnarvelsOrders.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t playerCount = 4;
constexpr uint32_t framePeriodMicros = 16666;
constexpr uint8_t delay = 15;
constexpr int32_t pixel = 256;

std::unique_ptr<RunningSnarvels> makeClient(const std::shared_ptr<SnarvelsGame>& game, int local)
{
    std::vector<uint16_t> slots;
    std::vector<std::string> names;
    for (size_t i = 0; i < playerCount; ++i) {
        slots.push_back(static_cast<uint16_t>(i));
        names.push_back("player" + std::to_string(i));
    }
    const GameStartInfo start(nullptr, nullptr, local, framePeriodMicros, delay, game->makeDefaultSettings(), slots,
                              names, false);
    return std::make_unique<RunningSnarvels>(game, start, lookup(game->maps(), SnarvelsGame::emptyBerth));
}

// A body whose head point is `head` and which zigzags away from it through `corners`
// corners: rows `rowLength` pixels long, stepping 4 pixels along a row and 1.5 pixels to
// either side, each row 6 pixels further in direction `away`.
SnarvelBody zigzagBody(FixedVector head, FixedVector along, FixedVector away, int corners)
{
    std::vector<FixedVector> points;
    const int perRow = 40;
    for (int i = 0; i < corners; ++i) {
        const int row = i / perRow;
        const int column = row % 2 == 0 ? i % perRow : perRow - 1 - i % perRow;
        const int32_t side = (i % 2 == 0 ? 384 : -384);
        const int32_t forward = column * 4 * pixel;
        const int32_t outward = row * 6 * pixel + side;
        points.push_back({head.x + along.x * forward / pixel + away.x * outward / pixel,
                          head.y + along.y * forward / pixel + away.y * outward / pixel});
    }
    SnarvelBody body(points.back());
    body.setTargetLength(INT32_MAX / 2);
    for (size_t i = points.size() - 1; i-- > 0;)
        body.append(points[i]);
    return body;
}

struct CrowdedFrame {
    std::vector<SnarvelState> snarvels;
    std::vector<SnarvelBody> bodies;
    std::vector<ExitingBody> exiting;
    std::vector<MapPoint> food;
};

// Every head moves towards the centre of the map, its body trailing into its corner.
CrowdedFrame crowdedFrame(const RunningSnarvels& client)
{
    CrowdedFrame state;
    state.snarvels = client.snarvels();
    for (size_t i = 0; i < playerCount; ++i) {
        SnarvelState& head = state.snarvels[i];
        const FixedVector centre{client.world().width() / 2 * pixel, client.world().height() / 2 * pixel};
        const int32_t sx = head.position.x < centre.x ? -pixel : pixel;
        const int32_t sy = head.position.y < centre.y ? -pixel : pixel;
        head.velocity = {-sx * 6, -sy * 6};
        state.bodies.push_back(zigzagBody(head.position, {sx, 0}, {0, sy}, 1000));
    }
    for (size_t i = 0; i < 2; ++i) {
        const MapPoint exit = client.exits()[i];
        const FixedVector at{exit.x * pixel, exit.y * pixel};
        SnarvelBody pouring = zigzagBody(at, {0, i == 0 ? pixel : -pixel}, {i == 0 ? -pixel : pixel, 0}, 300);
        pouring.setTargetLength(pouring.currentLength());
        state.exiting.push_back(ExitingBody{pouring, static_cast<int>(i), 6, 2, 0});
    }
    for (int k = 0; k < 15; ++k)
        state.food.push_back({380 + 18 * k, 200 + 41 * k});
    return state;
}

// The steering of the scripted game: in turns towards the own exit, the first food and
// round in circles.
PlayerOrders scriptedOrders(const RunningSnarvels& client, size_t player, uint32_t step)
{
    const uint32_t phase = step + 53 * static_cast<uint32_t>(player);
    const FixedVector head = client.snarvels()[player].position;
    FixedVector target{client.exits()[player].x * pixel, client.exits()[player].y * pixel};
    if ((phase / 200) % 3 == 1 && !client.food().empty())
        target = {client.food().front().x * pixel, client.food().front().y * pixel};
    if ((phase / 200) % 3 == 2) {
        const double angle = phase * 0.05;
        return encodeSteeringOrder(
            {static_cast<int32_t>(std::cos(angle) * 16384), static_cast<int32_t>(std::sin(angle) * 16384)});
    }
    const FixedVector towards = scaleToLength(target - head, steeringScale);
    return encodeSteeringOrder({towards.x, towards.y});
}

FrameOrders arrivingOrders(const std::vector<std::vector<PlayerOrders>>& sent, uint32_t step)
{
    FrameOrders frame(sent.size());
    if (step >= delay)
        for (size_t j = 0; j < sent.size(); ++j)
            frame[j] = sent[j][step - delay];
    return frame;
}

}  // namespace

int main(int argc, char** argv)
{
    const int timedFrames = argc > 1 ? std::atoi(argv[1]) : 5000;
    const auto game = std::make_shared<SnarvelsGame>();

    std::unique_ptr<RunningSnarvels> crowded = makeClient(game, 0);
    const CrowdedFrame state = crowdedFrame(*crowded);
    const FrameOrders orders(playerCount, encodeSteeringOrder({3000, -2000}));
    std::vector<double> micros;
    size_t corners = 0;
    for (int i = 0; i < timedFrames; ++i) {
        crowded->mutableSnarvels() = state.snarvels;
        crowded->mutableBodies() = state.bodies;
        crowded->mutableExitingBodies() = state.exiting;
        crowded->mutableFood() = state.food;
        const Clock::time_point begin = Clock::now();
        crowded->frameAdvance(orders, orders[0]);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        corners = 0;
        for (const SnarvelBody& body : crowded->bodies())
            corners += body.points().size();
    }
    std::printf("crowded frame: 4 bodies of 1000 corners, 15 foods, 2 pouring bodies (%zu corners after the frame)\n",
                corners);
    std::printf("  frameAdvance over %d runs: mean %.1f us, p99 %.1f us, max %.1f us\n", timedFrames, mean(micros),
                percentile(micros, 0.99), percentile(micros, 1.0));

    // A whole default game, its order stream recorded from a scripted run.
    std::vector<std::unique_ptr<RunningSnarvels>> clients;
    for (size_t i = 0; i < playerCount; ++i)
        clients.push_back(makeClient(game, static_cast<int>(i)));
    std::vector<std::vector<PlayerOrders>> sent(playerCount);
    for (uint32_t step = 0; !clients[0]->isFinishedAfterDelay(); ++step) {
        std::vector<PlayerOrders> local(playerCount);
        for (size_t i = 0; i < playerCount; ++i) {
            if (!clients[i]->isFinished())
                local[i] = scriptedOrders(*clients[i], i, step);
            sent[i].push_back(local[i]);
        }
        const FrameOrders frame = arrivingOrders(sent, step);
        for (size_t i = 0; i < playerCount; ++i)
            clients[i]->frameAdvance(frame, local[i]);
    }
    GameResult played;
    clients[0]->result(played);
    bool agree = true;
    for (size_t i = 1; i < playerCount; ++i) {
        GameResult other;
        clients[i]->result(other);
        agree = agree && encodeGameResult(other) == encodeGameResult(played);
    }

    const Clock::time_point begin = Clock::now();
    std::unique_ptr<RunningSnarvels> replay = makeClient(game, 0);
    uint32_t frames = 0;
    for (uint32_t step = 0; !replay->isFinishedAfterDelay(); ++step, ++frames)
        replay->frameAdvance(arrivingOrders(sent, step), sent[0][step]);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    GameResult replayed;
    replay->result(replayed);
    const bool same = encodeGameResult(replayed) == encodeGameResult(played);
    std::printf("whole game: %u frames (%d s), scores", frames, 120);
    for (const std::vector<int64_t>& player : played.teamScores)
        std::printf(" %" PRId64, player[0]);
    std::printf(", checksum %016" PRIx64 "%s\n", played.stateChecksum, agree ? "" : " CLIENTS DISAGREE");
    std::printf("  replayed unthrottled through one client, construction included: %.3f s%s\n", seconds,
                same ? "" : " RESULT DIFFERS");
    return agree && same ? 0 : 1;
}
