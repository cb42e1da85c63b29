
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>

#include "ByteReader.h"
#include "ChunkedWorld.h"
#include "FuzzMap.h"
#include "PlayerOrders.h"
#include "glintmarch/GlintmarchOrders.h"
#include "glintmarch/PlayerState.h"

namespace {

// A 256 x 256 map with ground in its lower half, saved once per process.
std::string mapFolder()
{
    static const std::string folder = writeFuzzMap("fuzz_glintmarch", "map.png", [](int, int y) -> uint32_t {
        return y < 128 ? 0u : y > 250 ? 0xFF606060u : 0xFE8040A0u;
    });
    return folder;
}

// A decoded order is what its canonical bytes say: encoding it gives as many bytes as the
// decoder used, the same bytes but for the meaningless top bit of a walk-speed head, and
// they decode to the same order.
void checkCanonical(const GlintmarchOrder& order, const uint8_t* used, size_t usedSize)
{
    const PlayerOrders encoded = encodeOrder(order);
    if (encoded.size() != usedSize)
        std::abort();
    for (size_t i = 0; i < usedSize; ++i) {
        const uint8_t ignored = i == 0 && std::holds_alternative<WalkSpeedOrder>(order) ? 0x80 : 0x00;
        if ((encoded[i] | ignored) != (used[i] | ignored))
            std::abort();
    }
    ByteReader again(encoded);
    const std::optional<GlintmarchOrder> back = decodeOrder(again);
    if (!back || again.remaining() != 0 || encodeOrder(*back) != encoded)
        std::abort();
}

}  // namespace

// The first bytes set up a crowd and its supply of orders; the rest are frames, each a
// length byte and that player's order bytes for the frame, decoded and given as the
// running game does, with a simulation step after each.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 + activityCount)
        return 0;
    MapInfo map;
    map.imageFile = "map.png";
    ChunkedWorld world(nullptr, 1, 0, 1, map, mapFolder());

    PlayerState::Setup setup;
    setup.spawnX = 100;
    setup.spawnY = 140;
    setup.remainingToSpawn = 1 + data[0] % 16;
    setup.framePeriodMicros = 16666;
    setup.worldWidth = world.width();
    setup.worldHeight = world.height();
    for (size_t i = 0; i < activityCount; ++i)
        setup.orderCounts[i] = data[1 + i] % 4;
    PlayerState player(setup);

    bool hit = false;
    for (int i = 0; i < setup.remainingToSpawn; ++i) {
        player.tick(world, hit);
        world.frameAdvance();
    }

    ByteReader frames(data + 1 + activityCount, size - 1 - activityCount);
    uint8_t length = 0;
    while (frames.readU8(length)) {
        PlayerOrders bytes(std::min<size_t>(length, frames.remaining()));
        frames.readRaw(bytes.data(), bytes.size());
        ByteReader reader(bytes);
        const std::optional<GlintmarchOrder> order = decodeOrder(reader);
        if (reader.remaining() > bytes.size())
            std::abort();
        if (order) {
            checkCanonical(*order, bytes.data(), bytes.size() - reader.remaining());
            player.giveOrder(*order);
        }
        player.tick(world, hit);
        world.frameAdvance();
    }
    return 0;
}
