// ChunkedWorld::isSolid while four players each dig a 20 x 20 block every frame at delay
// 35: the terrain read that every marchling step makes several times. Run from the
// source folder (the map image is read from data/):
//   build/ChunkedWorldBench
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "ChunkedWorld.h"
#include "MapLookup.h"
#include "glintmarch/GlintmarchGame.h"

namespace {

constexpr int players = 4;
constexpr int delayFrames = 35;
constexpr int block = 20;
// Each read covers the dug block and a 2-pixel rim, as marchlings around a dig look.
constexpr int rim = 2;

// Four players digging downwards side by side on "Wrapped Ledges", one block a frame,
// each block one pixel lower than the last, so the blocks overlap like a dig-down shaft.
class DiggingWorld {
public:
    DiggingWorld()
    {
        const GlintmarchGame game;
        world_ =
            std::make_unique<ChunkedWorld>(nullptr, players, 0, delayFrames, lookup(game.maps(), "Wrapped Ledges"));
        // Two full windows, so every queue holds as many frames as it ever does.
        for (int i = 0; i < 2 * (2 * delayFrames + 1); ++i)
            digFrame();
    }

    void digFrame()
    {
        for (int p = 0; p < players; ++p) {
            const int left = blockLeft(p);
            const int bottom = blockBottom();
            for (int y = bottom; y < bottom + block; ++y)
                for (int x = left; x < left + block; ++x)
                    world_->clear(p, x, y);
        }
        world_->frameAdvance();
        ++frame_;
    }

    // Every player reads its own block and rim; returns the solid pixels seen.
    int readAround()
    {
        int solid = 0;
        for (int p = 0; p < players; ++p) {
            const int left = blockLeft(p);
            const int bottom = blockBottom();
            for (int y = bottom - rim; y < bottom + block + rim; ++y)
                for (int x = left - rim; x < left + block + rim; ++x)
                    solid += world_->isSolid(p, x, y) ? 1 : 0;
        }
        return solid;
    }

    static constexpr int64_t readsPerFrame = int64_t{players} * (block + 2 * rim) * (block + 2 * rim);

private:
    static int blockLeft(int p) { return 150 + 480 * p; }
    int blockBottom() const { return 1000 - frame_ % 900; }

    std::unique_ptr<ChunkedWorld> world_;
    int frame_ = 0;
};

void isSolidWhileFourPlayersDig(benchmark::State& state)
{
    DiggingWorld world;
    for (auto _ : state)
        benchmark::DoNotOptimize(world.readAround());
    state.SetItemsProcessed(state.iterations() * DiggingWorld::readsPerFrame);
}
BENCHMARK(isSolidWhileFourPlayersDig);

// One whole frame: every player's digging, every player's reads and the frame's end.
void digReadAndAdvanceOneFrame(benchmark::State& state)
{
    DiggingWorld world;
    for (auto _ : state) {
        world.digFrame();
        benchmark::DoNotOptimize(world.readAround());
    }
    state.SetItemsProcessed(state.iterations() * DiggingWorld::readsPerFrame);
}
BENCHMARK(digReadAndAdvanceOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
