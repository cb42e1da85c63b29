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
    void queue(int player, int x, int y, bool filling);
    void applyFrame(Chunk& target, int frame);
    bool hasPending(int index) const { return pendingTotal_ != 0 && pendingCounts_[index] != 0; }

    int localPlayer_;
    int delayFrames_;
    Chunk settled_;
    Chunk synced_;
    Chunk display_;
    std::vector<ChangeQueues> queues_;
    // Queued changes per pixel over every player's window, so that reads of untouched
    // pixels skip the queues; allocated when the chunk first changes.
    std::vector<uint32_t> pendingCounts_;
    std::vector<uint32_t> localPendingCounts_;
    uint64_t pendingTotal_ = 0;
};
