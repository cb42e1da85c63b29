
/*
 * Plays a Snarvels match on a generated rock-rimmed map. Six header bytes choose the player count,
 * the delay, three settings and a slot offset. The rest of the input gives every player a length
 * byte and order bytes per frame, until the input ends or the game finishes. checkDecoder tests
 * each player's bytes before the frame advances. The final result must hold one score entry per
 * player, each with two non-negative values.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FuzzMap.h"
#include "GameResult.h"
#include "GameStartInfo.h"
#include "snarvels/RunningSnarvels.h"
#include "snarvels/SnarvelsGame.h"
#include "snarvels/SnarvelsOrders.h"

namespace {

// A 256 x 256 map: open space inside a rock rim with a rock block in the middle, saved
// once per process.
std::string mapFolder()
{
    // The rim is the 4 pixels nearest each edge and the block covers 120 to 135 on both axes. Both
    // use the same opaque rock colour, and every other pixel is zero.
    static const std::string folder = writeFuzzMap("fuzz_snarvels", "arena.png", [](int x, int y) -> uint32_t {
        const bool rim = x < 4 || y < 4 || x >= 252 || y >= 252;
        const bool block = x >= 120 && x < 136 && y >= 120 && y < 136;
        return rim || block ? 0xFF606060u : 0u;
    });
    return folder;
}

MapInfo arenaMap()
{
    MapInfo map;
    map.name = SnarvelsGame::emptyBerth;
    map.imageFile = "arena.png";
    map.maxPlayers = 4;
    map.spawnPoints = {{40, 40}, {-40, -40}, {-40, 40}, {40, -40}};
    map.spawnHeadings = {0x1000, 0x9000, 0x7000, 0xF000};
    map.exitPoints = {{70, 70}, {-70, -70}, {-70, 70}, {70, -70}};
    map.slotTeams = {0, 1, 2, 3};
    return map;
}

// Every decoded order is within the steering range and adds at most 128 per axis.
void checkDecoder(const PlayerOrders& bytes)
{
    const std::optional<SteeringOrder> order = decodeSteeringOrder(bytes);
    // A decode must succeed exactly when at least steeringOrderSize bytes are given, so an empty
    // order never decodes.
    if (order.has_value() != (bytes.size() >= steeringOrderSize))
        std::abort();
    if (!order)
        return;
    if (order->x < -steeringScale || order->x > steeringScale || order->y < -steeringScale || order->y > steeringScale)
        std::abort();
    const FixedVector change = steeringVelocityChange(*order);
    if (change.x < -128 || change.x > 128 || change.y < -128 || change.y > 128)
        std::abort();
}

}  // namespace

// The first bytes choose the players, the delay and the settings; the rest are every
// player's order bytes, frame after frame: a length byte (0 to 12) and that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    static const auto game = std::make_shared<SnarvelsGame>(mapFolder());
    const size_t players = 1 + data[0] % 4;
    const uint8_t delay = static_cast<uint8_t>(1 + data[1] % 8);
    GameSettings settings = game->makeDefaultSettings();
    settings.ints[SnarvelsGame::durationSetting] = 30;
    // Ranges: the start length is 300 to 1200, grow-by is 50 to 500, and the penalty is 0 to 100.
    // For example, data[2] = 255 gives 300 + 255 % 901 = 555.
    settings.ints[SnarvelsGame::startLengthSetting] = 300 + data[2] % 901;
    settings.ints[SnarvelsGame::growBySetting] = 50 + data[3] % 451;
    settings.ints[SnarvelsGame::collisionPenaltySetting] = data[4] % 101;
    std::vector<uint16_t> slots;
    std::vector<std::string> names;
    for (size_t i = 0; i < players; ++i) {
        // Slots start at data[5] % 4 and wrap. With data[5] = 3 and three players they are 3, 0,
        // 1, distinct because there are never more than four players.
        slots.push_back(static_cast<uint16_t>((i + data[5]) % 4));
        names.push_back("p" + std::to_string(i));
    }
    const GameStartInfo start(nullptr, nullptr, 0, 16666, delay, settings, slots, names, false);
    RunningSnarvels running(game, start, arenaMap(), mapFolder());

    size_t at = 6;
    // Stops when the input ends or when the game reports it has finished after its delay, so the
    // result checks below run in both cases.
    while (at < size && !running.isFinishedAfterDelay()) {
        FrameOrders frame(players);
        for (PlayerOrders& orders : frame) {
            // If the input runs out partway through a frame, the remaining players keep empty
            // orders for that last frame.
            if (at >= size)
                break;
            // Declared lengths wrap above 12, so a byte of 20 declares 7.
            const size_t declared = data[at] % 13;
            ++at;
            // Clamped to the bytes that remain, so a declared 7 with only 3 bytes left takes 3.
            const size_t length = std::min(declared, size - at);
            orders.assign(data + at, data + at + length);
            at += length;
            checkDecoder(orders);
        }
        running.frameAdvance(frame, frame[0]);
    }
    GameResult result;
    running.result(result);
    if (result.teamScores.size() != players)
        std::abort();
    for (const std::vector<int64_t>& scores : result.teamScores)
        if (scores.size() != 2 || scores[0] < 0 || scores[1] < 0)
            std::abort();
    return 0;
}
