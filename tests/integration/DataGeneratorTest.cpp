/*
 * Runs the datagen program built next to the client into temporary folders and checks what it
 * writes. Two runs must produce byte-identical files, and a rerun must replace each file whole
 * without leaving extra files. Every map image may hold only the allowed alpha values, with spawns
 * and exits in open pixels. Each sound must be 16-bit mono PCM at 44100 Hz. Map images are read
 * through MapImage, which flips rows so the tests can use world coordinates with y pointing up.
 */
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// The generator is built next to the client.
fs::path generator()
{
    return fs::path(BRASSVALE_CLIENT_PATH).parent_path() / "datagen";
}

void generateInto(const TempDir& dir)
{
    // Both paths are quoted so spaces in them survive the shell; a nonzero status is recorded as a
    // failure, but the test goes on.
    const std::string command = "\"" + generator().string() + "\" \"" + dir.string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Runs the generator into a folder of its own; the folder goes with the returned TempDir.
std::unique_ptr<TempDir> generate()
{
    auto dir = std::make_unique<TempDir>();
    generateInto(*dir);
    return dir;
}

std::vector<std::string> fileNames(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Sorted because directory iteration order is unspecified, which lets two listings be compared
    // as equal vectors.
    std::sort(names.begin(), names.end());
    return names;
}

std::string contents(const fs::path& file)
{
    // Binary mode keeps every byte, so generated images and sounds compare exactly.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Point {
    int x, y;
};

// Expected size and points for one generated map; gravity decides whether each spawn also needs
// solid ground somewhere beneath it.
struct MapCase {
    const char* file;
    int width, height;
    std::vector<Point> spawns;
    std::vector<Point> exits;
    bool gravity;
};

// Map images in world coordinates (y up), with negative map coordinates
// already resolved against the world size.
const std::vector<MapCase> maps = {
    {"tutorial_dig_down.png", 1024, 768, {{784, 447}}, {{700, 275}}, true},
    {"tutorial_dig_sideways.png", 1024, 1024, {{780, 800}}, {{780, 400}}, true},
    {"tutorial_bridge.png", 1280, 768, {{500, 650}}, {{1090, 500}}, true},
    {"tutorial_pit.png", 1024, 768, {{728, 400}, {296, 400}, {698, 450}, {326, 450}}, {{674, 380}, {350, 380}}, true},
    {"coop.png", 768, 768, {{70, 188}, {130, 188}, {100, 208}, {160, 208}}, {{200, 638}}, true},
    {"world.png", 1024, 1024, {{440, 991}, {817, 991}}, {{400, 159}}, true},
    {"world2.png", 512, 768, {{166, 514}}, {{341, 208}}, true},
    {"skyvanes.png", 1280, 1280, {{400, 400}, {500, 500}}, {{300, 300}, {700, 70}}, false},
};

class MapImage {
public:
    // If loading fails, surface_ stays null and loaded() reports false; width, height and alpha
    // may only be used on a loaded image.
    explicit MapImage(const fs::path& path)
    {
        SDL_Surface* loaded = IMG_Load(path.string().c_str());
        if (!loaded)
            return;
        // Converting to ARGB8888 puts alpha in the top 8 bits of each 32-bit pixel, whatever the
        // file's own format was.
        surface_ = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_ARGB8888);
        SDL_DestroySurface(loaded);
    }
    ~MapImage() { SDL_DestroySurface(surface_); }
    MapImage(const MapImage&) = delete;
    MapImage& operator=(const MapImage&) = delete;

    bool loaded() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    uint8_t alpha(int x, int worldY) const
    {
        // Surface rows run top down, so world row y is surface row height-1-y; with height 768,
        // world y 0 is row 767. The pitch is used because rows may be longer than width*4 bytes. x
        // and worldY must lie inside the image.
        const auto* row = static_cast<const uint8_t*>(surface_->pixels) + (height() - 1 - worldY) * surface_->pitch;
        return static_cast<uint8_t>(reinterpret_cast<const uint32_t*>(row)[x] >> 24);
    }
    // Together with the alpha values the map test allows, this leaves alpha 0 as the only open
    // value.
    bool solid(int x, int y) const { return alpha(x, y) >= 0xFE; }

private:
    SDL_Surface* surface_ = nullptr;
};

TEST(DataGenerator, TwoRunsWriteIdenticalFiles)
{
    // Two separate folders, so the second run cannot find the first run's files.
    const std::unique_ptr<TempDir> firstDir = generate(), secondDir = generate();
    const fs::path& first = firstDir->path();
    const fs::path& second = secondDir->path();
    const std::vector<std::string> names = fileNames(first);
    // The file count also catches a file added to or dropped from the generator's output.
    EXPECT_EQ(names.size(), 38u);
    for (const std::string& name : names)
        EXPECT_EQ(contents(first / name), contents(second / name)) << name;
}

TEST(DataGenerator, ARunOverEarlierFilesReplacesEachWholeAndLeavesNothingElse)
{
    const std::unique_ptr<TempDir> generated = generate();
    const std::vector<std::string> names = fileNames(generated->path());
    for (const char* name : {"world.png", "explosion.wav"}) {
        SCOPED_TRACE(name);
        const fs::path file = generated->path() / name;
        const std::string fresh = contents(file);
        // Overwrites the file with a marker, so the reader below holds an open file whose content
        // differs from what the generator writes.
        generated->write(name, "stale");
        // A reader that opened the file before the run reads the old one to its end.
        std::ifstream reader(file, std::ios::binary);
        // The reader can still read "stale" to its end only if the run put a new file at this path
        // instead of rewriting the open one; the path must then hold the fresh bytes again.
        generateInto(*generated);
        const std::string read(std::istreambuf_iterator<char>(reader), {});
        EXPECT_TRUE(read == "stale") << "the reader got " << read.size() << " bytes of another file";
        EXPECT_TRUE(contents(file) == fresh) << "the run did not write the file anew";
    }
    // The same sorted listing as before the reruns, so the reruns left no extra files behind.
    EXPECT_EQ(fileNames(generated->path()), names);
}

TEST(DataGenerator, MapsUseOnlyTerrainAlphasAndPlaceSpawnsAndExitsInOpenAir)
{
    const std::unique_ptr<TempDir> generated = generate();
    const fs::path& dir = generated->path();
    for (const MapCase& map : maps) {
        SCOPED_TRACE(map.file);
        MapImage image(dir / map.file);
        ASSERT_TRUE(image.loaded());
        ASSERT_EQ(image.width(), map.width);
        ASSERT_EQ(image.height(), map.height);
        // Every pixel of every map is checked, and the first disallowed alpha ends the whole test
        // through ASSERT.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const uint8_t a = image.alpha(x, y);
                ASSERT_TRUE(a == 0 || a == 0xFE || a == 0xFF) << x << "," << y << " alpha " << int(a);
            }
        for (const Point& p : map.exits)
            EXPECT_FALSE(image.solid(p.x, p.y)) << "exit " << p.x << "," << p.y;
        for (const Point& p : map.spawns) {
            EXPECT_FALSE(image.solid(p.x, p.y)) << "spawn " << p.x << "," << p.y;
            // Maps without gravity, here only skyvanes.png, need no floor under their spawns.
            if (!map.gravity)
                continue;
            bool floor = false;
            // Walks straight down the spawn's column in world coordinates until a solid pixel is
            // found or row 0 has been checked; the spawn pixel itself was already found open.
            for (int y = p.y - 1; y >= 0 && !floor; --y)
                floor = image.solid(p.x, y);
            EXPECT_TRUE(floor) << "nothing under spawn " << p.x << "," << p.y;
        }
    }
}

TEST(DataGenerator, SoundsArePcmMonoAt44100)
{
    const std::unique_ptr<TempDir> generated = generate();
    const fs::path& dir = generated->path();
    for (const char* name :
         {"order_given.wav", "exit.wav", "metal_hit.wav", "small_hit.wav", "explosion.wav", "target_lock_succeeded.wav",
          "target_lock_failed.wav", "fire_missile.wav", "cannot_fire_missile.wav", "snarvel_exit_loop.wav"}) {
        SCOPED_TRACE(name);
        SDL_AudioSpec spec;
        Uint8* data = nullptr;
        Uint32 length = 0;
        ASSERT_TRUE(SDL_LoadWAV((dir / name).string().c_str(), &spec, &data, &length)) << SDL_GetError();
        EXPECT_EQ(spec.format, SDL_AUDIO_S16LE);
        EXPECT_EQ(spec.channels, 1);
        EXPECT_EQ(spec.freq, 44100);
        // Length is in bytes: more than 2000 bytes of 16-bit mono is more than 1000 samples, about
        // 23 ms at 44100 Hz.
        EXPECT_GT(length, 2000u);
        // The sample buffer was allocated by SDL_LoadWAV and is released through SDL_free.
        SDL_free(data);
    }
}

}  // namespace
