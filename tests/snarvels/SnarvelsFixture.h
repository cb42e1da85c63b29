#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include "MapLookup.h"
#include "StartRecords.h"
#include "TempDir.h"
#include "snarvels/RunningSnarvels.h"
#include "snarvels/SnarvelsGame.h"

namespace snarvels_test {

constexpr int32_t pixel = 256;

inline const std::string& shippedDataFolder()
{
    static const std::string folder = BRASSVALE_SOURCE_DIR "/data/";
    return folder;
}

// The centre of a world pixel in fixed point.
inline FixedVector at(int32_t x, int32_t y)
{
    return {x * pixel + pixel / 2, y * pixel + pixel / 2};
}

// A 512 x 512 world of open space inside a rock border 16 pixels thick, so that the hull
// (10 pixels more) is free from 26 to 485 on both axes. Slot i starts at spawnPoints[i]
// heading along +x, and team i's exit is exitPoints[i].
class Arena {
public:
    static constexpr int size = 512;
    static constexpr int border = 16;

    Arena()
    {
        SDL_Surface* surface = SDL_CreateSurface(size, size, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            throw std::runtime_error(SDL_GetError());
        for (int row = 0; row < size; ++row) {
            auto* pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + row * surface->pitch);
            for (int x = 0; x < size; ++x) {
                const bool rim = x < border || row < border || x >= size - border || row >= size - border;
                pixels[x] = rim ? 0xFF606060u : 0u;
            }
        }
        const bool saved = IMG_SavePNG(surface, (dir_.folder() + "arena.png").c_str());
        SDL_DestroySurface(surface);
        if (!saved)
            throw std::runtime_error(SDL_GetError());
    }

    std::string folder() const { return dir_.folder(); }

    static MapInfo map()
    {
        MapInfo map;
        map.name = SnarvelsGame::emptyBerth;
        map.imageFile = "arena.png";
        map.maxPlayers = 4;
        map.spawnPoints = {{100, 100}, {100, 200}, {100, 300}, {100, 400}};
        map.spawnHeadings = {0, 0, 0, 0};
        map.exitPoints = {{420, 100}, {420, 200}, {420, 300}, {420, 400}};
        map.slotTeams = {0, 1, 2, 3};
        return map;
    }

private:
    TempDir dir_;
};

inline const Arena& arena()
{
    static const Arena shared;
    return shared;
}

// A running game that lists the sounds it plays, each as "name volume pitch", and the
// looping sounds it stops as "stop id".
class ListeningSnarvels : public RunningSnarvels {
public:
    using RunningSnarvels::RunningSnarvels;

    std::vector<std::string> heard;

protected:
    void playSound(const char* name, float volume, float pitch) override
    {
        heard.push_back(describe(name, volume, pitch));
    }
    int playLoopingSound(const char* name, float volume, float pitch) override
    {
        heard.push_back("loop " + describe(name, volume, pitch));
        return ++lastLoopId_;
    }
    void stopLoopingSound(int id) override { heard.push_back("stop " + std::to_string(id)); }

private:
    static std::string describe(const char* name, float volume, float pitch)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "%s %.2f %.2f", name, static_cast<double>(volume),
                      static_cast<double>(pitch));
        return text;
    }

    int lastLoopId_ = 0;
};

inline GameSettings defaultSettings(const SnarvelsGame& game)
{
    return game.makeDefaultSettings();
}

// A game in the arena; settings default unless given.
inline std::unique_ptr<ListeningSnarvels> arenaGame(const std::shared_ptr<SnarvelsGame>& game, size_t players,
                                                    uint8_t delay, GameSettings settings, int local = 0,
                                                    MapInfo map = Arena::map())
{
    return std::make_unique<ListeningSnarvels>(game, makeStart(settings, local, firstSlots(players), delay), map,
                                               arena().folder());
}

// A game on the shipped map.
inline std::unique_ptr<RunningSnarvels> shippedGame(const std::shared_ptr<SnarvelsGame>& game,
                                                    const GameStartInfo& start)
{
    return std::make_unique<RunningSnarvels>(game, start, lookup(game->maps(), SnarvelsGame::emptyBerth),
                                             shippedDataFolder());
}

}  // namespace snarvels_test
