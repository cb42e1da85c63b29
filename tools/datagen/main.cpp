/*
 * Takes one argument, the output folder, creates it and writes every generated asset into it; a
 * bad argument or any failure prints a message and exits with status 1.
 */
#include <SDL3/SDL.h>

#include <cstdio>
#include <exception>
#include <string>

#include "Assets.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 1;
    }
    const std::string dir = argv[1];
    if (!SDL_CreateDirectory(dir.c_str())) {
        std::fprintf(stderr, "Cannot create %s: %s\n", dir.c_str(), SDL_GetError());
        return 1;
    }
    try {
        // The first exception stops the run, so writers after it never run.
        writeInterfaceArt(dir);
        writeSprites(dir);
        writeMaps(dir);
        writeSounds(dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
