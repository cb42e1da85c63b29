
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzMap.h"
#include "GameResult.h"
#include "GameStartInfo.h"
#include "skyvanes/RunningSkyvanes.h"
#include "skyvanes/SkyvanesGame.h"
#include "skyvanes/SkyvanesOrders.h"

namespace {

// A 256 x 256 arena walled by rock with a pillar in the middle, saved once per process.
std::string mapFolder()
{
    static const std::string folder = writeFuzzMap("fuzz_skyvanes", "arena.png", [](int x, int y) -> uint32_t {
        const bool wall = x < 8 || y < 8 || x > 247 || y > 247;
        const bool pillar = (x - 128) * (x - 128) + (y - 128) * (y - 128) < 400;
        return wall ? 0xFF606060u : pillar ? 0xFE8040A0u : 0u;
    });
    return folder;
}

MapInfo arena()
{
    MapInfo map;
    map.name = "Arena";
    map.imageFile = "arena.png";
    map.maxPlayers = 4;
    map.spawnPoints = {{40, 40}, {215, 215}, {40, 215}, {215, 40}};
    map.spawnHeadings = {0x2000, 0xA000, 0xE000, 0x6000};
    map.slotTeams = {0, 1, 2, 3};
    return map;
}

}  // namespace

// The first byte chooses the players (1 to 4), the second the delay frames (1 to 64) and
// the third the missile speed; the rest are the frames' orders: per frame and player a
// length byte (0 to 3) and that many order bytes, the local player's also as its echo.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t players = 1 + data[0] % 4;
    const auto delay = static_cast<uint8_t>(1 + data[1] % 64);
    static const auto game = std::make_shared<SkyvanesGame>(mapFolder());
    GameSettings settings = game->makeDefaultSettings();
    settings.ints[SkyvanesGame::durationSetting] = 30;
    settings.ints[SkyvanesGame::missileSpeedSetting] = 35 + data[2] % 36;
    std::vector<uint16_t> slots;
    std::vector<std::string> names;
    for (size_t i = 0; i < players; ++i) {
        slots.push_back(static_cast<uint16_t>(i));
        names.push_back("p");
    }
    const int local = static_cast<int>(data[0] / 4 % players);
    RunningSkyvanes running(game, GameStartInfo(nullptr, nullptr, local, 16666, delay, settings, slots, names, false),
                            arena(), mapFolder());

    size_t at = 3;
    while (at < size && !running.isFinishedAfterDelay()) {
        FrameOrders orders(players);
        for (PlayerOrders& order : orders) {
            const size_t length = at < size ? data[at++] % 4 : 0;
            for (size_t i = 0; i < length && at < size; ++i)
                order.push_back(data[at++]);
            const std::optional<SkyvanesOrder> decoded = decodeSkyvanesOrder(order);
            if (decoded.has_value() == order.empty())
                std::abort();
            if (decoded && encodeSkyvanesOrder(*decoded) != PlayerOrders{static_cast<uint8_t>(order[0] & 0x3F)})
                std::abort();
        }
        running.frameAdvance(orders, orders[static_cast<size_t>(local)]);
        for (const ShipState& ship : running.ships())
            if (ship.lockTarget && *ship.lockTarget >= players)
                std::abort();
    }
    GameResult result;
    running.result(result);
    if (result.teamScores.size() != players)
        std::abort();
    return 0;
}
