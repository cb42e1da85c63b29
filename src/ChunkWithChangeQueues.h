#pragma once

#include <cstdint>
#include <vector>

#include "ChangeQueues.h"
#include "Chunk.h"

// One chunk of the world with its three copies and every player's pending changes:
// settled (all changes that have left the queues), synced (the agreed terrain, hashed)
// and display (settled with the local player's pending changes shown translucent).
class ChunkWithChangeQueues {
public:
    ChunkWithChangeQueues(const Chunk& chunk, int playerCount, int localPlayer, int delayFrames);

    // Local (x, y) inside the chunk.
    bool isSolid(int player, int x, int y) const;
    bool isIndestructible(int x, int y) const { return isIndestructiblePixel(settled_.pixel(x, y)); }
    void fill(int player, int x, int y);
    void clear(int player, int x, int y);
    void frameAdvance();

    const Chunk& settled() const { return settled_; }
    const Chunk& synced() const { return synced_; }
    const Chunk& display() const { return display_; }

private:
    // The local player's newest changes of a pixel, by frame number (0: none yet).
    struct LocalChanges {
        uint32_t newestFill = 0;
        // (frame << 1) | 1 when that frame clears the pixel.
        uint32_t newestChange = 0;
    };

    void queue(int player, int x, int y, bool filling);
    void applyFrame(Chunk& target, int frame);
    bool hasPending(int index) const { return pendingTotal_ != 0 && pendingCounts_[index] != 0; }
    // The settled pixel with the local player's changes of frames oldestFrame and later
    // shown pending on it: one lookup instead of a walk through the queued frames.
    uint32_t displayColour(int index, uint32_t settled, uint32_t oldestFrame) const;

    int localPlayer_;
    int delayFrames_;
    Chunk settled_;
    Chunk synced_;
    Chunk display_;
    std::vector<ChangeQueues> queues_;
    // Queued changes per pixel over every player's window, so that reads of untouched
    // pixels skip the queues, and the local player's newest changes per pixel; both
    // allocated when the chunk first changes.
    std::vector<uint32_t> pendingCounts_;
    std::vector<LocalChanges> localChanges_;
    uint64_t pendingTotal_ = 0;
    // Numbers the frames from 1; the local queue's newest frame has this number.
    uint32_t frameNumber_;
};
