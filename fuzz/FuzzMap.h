#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

// Writes a 256 x 256 map image, each pixel 0xAARRGGBB from paint(x, y) (y counted from
// the image's top), as `file` in a folder of this process, and returns that folder with a
// trailing slash. Aborts when the image cannot be written: a target without its map tests
// nothing.
template <typename Paint>
std::string writeFuzzMap(const char* stem, const char* file, Paint paint)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (std::string(stem) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    constexpr int size = 256;
    SDL_Surface* surface = SDL_CreateSurface(size, size, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        std::abort();
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < size; ++x)
            row[x] = paint(x, y);
    }
    const bool saved = IMG_SavePNG(surface, (dir / file).c_str());
    SDL_DestroySurface(surface);
    if (!saved)
        std::abort();
    return dir.string() + "/";
}
