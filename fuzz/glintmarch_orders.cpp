#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include "ChunkedWorld.h"
#include "glintmarch/PlayerState.h"

namespace {

// A 256 x 256 map with ground in its lower half, saved once per process.
std::string mapFolder()
{
    static const std::string folder = [] {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("fuzz_glintmarch_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        SDL_Surface* surface = SDL_CreateSurface(256, 256, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            std::abort();
        for (int y = 0; y < 256; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < 256; ++x)
                row[x] = y < 128 ? 0u : y > 250 ? 0xFF606060u : 0xFE8040A0u;
        }
        const bool saved = IMG_SavePNG(surface, (dir / "map.png").c_str());
        SDL_DestroySurface(surface);
        if (!saved)
            std::abort();
        return dir.string() + "/";
    }();
    return folder;
}

}  // namespace

// The first bytes set up a crowd and its supply of orders; the rest are order bytes,
// given one order at a time with a simulation step after each.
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

    const unsigned char* cursor = data + 1 + activityCount;
    uint64_t remaining = size - 1 - activityCount;
    while (remaining > 0) {
        const uint64_t before = remaining;
        player.giveOrder(cursor, remaining);
        if (remaining >= before || cursor != data + (size - remaining))
            std::abort();
        player.tick(world, hit);
        world.frameAdvance();
    }
    return 0;
}
