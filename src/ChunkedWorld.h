#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChunkWithChangeQueues.h"
#include "MapInfo.h"

class IHasher;
struct SDL_Renderer;
struct SDL_Surface;

// (x, y) is the world point at the bottom-left corner of the view, zoom the window
// pixels per world pixel.
struct Camera {
    float x = 0.0f;
    float y = 0.0f;
    float zoom = 1.0f;
};

// Rows from the top down (w * 4 bytes each, stride padding skipped), then the width and
// the height as 32-bit little-endian values.
void hashSurface(SDL_Surface* surface, IHasher& hasher);
// Applies the map's repeat, mirrorX, mirrorY and rotate4 in that order to an ARGB8888
// surface; returns a new ARGB8888 surface, the caller's to destroy.
SDL_Surface* scaleMapImage(SDL_Surface* surface, const MapInfo& map);

// The terrain of a game: the map image in 256 x 256 chunks, y growing upwards. Every
// player's changes are queued so that a player at its step s sees all changes up to step
// s - delayFrames - 1 and its own up to s - 1, the same on every client; the synced
// copy is what every client agrees on and hashes.
class ChunkedWorld {
public:
    // The image is read from dataFolder + map.imageFile.
    ChunkedWorld(SDL_Renderer* renderer, int playerCount, int localPlayer, int delayFrames, const MapInfo& map,
                 const std::string& dataFolder = "data/");

    int width() const { return cols_ * Chunk::size; }
    int height() const { return rows_ * Chunk::size; }
    int cols() const { return cols_; }
    int rows() const { return rows_; }

    // Points outside the world after wrapping are solid and indestructible, and changes
    // to them are ignored.
    bool isSolid(int player, int x, int y) const;
    bool isIndestructible(int x, int y) const;
    void fill(int player, int x, int y);
    void clear(int player, int x, int y);
    // Ends the current simulation frame; once per frame after every player's step.
    void frameAdvance();
    void hash(IHasher& hasher) const;

    // One wrap per wrapping axis: far-out points stay outside.
    void wrapPoint(int& x, int& y) const;
    // The vertical distance is also reduced against the width: every client relies on it.
    int64_t wrappedDistanceSquared(MapPoint a, MapPoint b) const;

    void draw(const Camera& camera, int viewWidth, int viewHeight) const;

    const ChunkWithChangeQueues& chunk(int row, int col) const { return *chunks_[row][col]; }

private:
    // A queued change as this frame's end will record it: chunk number, pixel index.
    struct NewChange {
        int chunk;
        int pixel;
        bool cleared;
    };

    // Wraps the point and says whether it lies inside the world.
    bool locate(int& x, int& y) const;
    ChunkWithChangeQueues& chunkAt(int x, int y) const { return *chunks_[y >> 8][x >> 8]; }
    void queueChange(int player, int x, int y, bool cleared);

    SDL_Renderer* renderer_;
    int localPlayer_ = 0;
    int delayFrames_ = 1;
    // What a player's queued changes make of a pixel, kept beside the queues so that a read
    // costs one lookup instead of a walk through the queued frames. Per player and chunk
    // (allocated on the player's first change there) and pixel: 0 for no change, else
    // (frame << 1) | cleared for the newest earlier frame that changed the pixel, where a
    // frame's clear wins over its fills. A change is seen from 1 to delayFrames frames
    // after the frame that made it: the local player replays exactly its frames of that
    // age over the synced pixel, any other player over the settled one.
    std::vector<std::vector<std::unique_ptr<uint32_t[]>>> lastChanges_;
    // This frame's changes per player, recorded when the frame ends: no one sees them before.
    std::vector<std::vector<NewChange>> newChanges_;
    // Numbers the frames from 1, so that 0 can mean "no change".
    uint32_t frameNumber_ = 1;
    std::vector<std::vector<std::unique_ptr<ChunkWithChangeQueues>>> chunks_;
    int cols_ = 0;
    int rows_ = 0;
    bool wrapX_ = false;
    bool wrapY_ = false;
    bool viewWrapX_ = false;
    bool viewWrapY_ = false;
};
