/*
 * Lays per-player delayed terrain changes over one chunk, using three copies of it. settled_
 * receives each change once it leaves the oldest frame of its queue. synced_ receives each queue's
 * frame delayFrames. display_ shows settled_ with the local player's pending changes drawn over
 * it. Per-pixel pending counts let isSolid skip the queues for untouched pixels, and per-pixel
 * frame stamps let the display colour be found without scanning the local queue.
 */
#include "ChunkWithChangeQueues.h"

#include "AssertCondition.h"

ChunkWithChangeQueues::ChunkWithChangeQueues(const Chunk& chunk, int playerCount, int localPlayer, int delayFrames)
    : localPlayer_(localPlayer), delayFrames_(delayFrames), settled_(chunk), synced_(chunk), display_(chunk),
      frameNumber_(static_cast<uint32_t>(2 * delayFrames + 1))
{
    queues_.reserve(static_cast<size_t>(playerCount));
    for (int player = 0; player < playerCount; ++player) {
        // The local player's window is 2 * delayFrames + 1 frames and every other window is
        // delayFrames + 1.
        queues_.emplace_back(player == localPlayer ? 2 * delayFrames + 1 : delayFrames + 1);
    }
}

bool ChunkWithChangeQueues::isSolid(int player, int x, int y) const
{
    BV_ASSERT(player >= 0 && player < static_cast<int>(queues_.size()));
    const bool local = player == localPlayer_;
    // The local player starts from synced_, the others from settled_.
    const bool start = isSolidPixel((local ? synced_ : settled_).pixel(x, y));
    if (!hasPending(Chunk::index(x, y))) {
        return start;
    }
    const auto lx = static_cast<uint8_t>(x);
    const auto ly = static_cast<uint8_t>(y);
    if (local) {
        // With delayFrames 2, the local player replays frames 2 and 3 of its five and another
        // player replays frames 0 and 1 of its three. The newest frame, still being filled, is
        // left out in both cases.
        return queues_[player].isSolid(lx, ly, start, delayFrames_, 2 * delayFrames_ - 1);
    }
    return queues_[player].isSolid(lx, ly, start, 0, delayFrames_ - 1);
}

void ChunkWithChangeQueues::fill(int player, int x, int y)
{
    queue(player, x, y, true);
}

void ChunkWithChangeQueues::clear(int player, int x, int y)
{
    queue(player, x, y, false);
}

void ChunkWithChangeQueues::queue(int player, int x, int y, bool filling)
{
    BV_ASSERT(player >= 0 && player < static_cast<int>(queues_.size()));
    const uint32_t settled = settled_.pixel(x, y);
    // Indestructible settled pixels are never queued, for any player.
    if (isIndestructiblePixel(settled)) {
        return;
    }
    const auto lx = static_cast<uint8_t>(x);
    const auto ly = static_cast<uint8_t>(y);
    if (filling) {
        queues_[player].addFilled(lx, ly);
    } else {
        queues_[player].addCleared(lx, ly);
    }
    if (pendingCounts_.empty()) {
        // The per-pixel arrays are allocated on the first change, so chunks that are never touched
        // stay small.
        pendingCounts_.assign(Chunk::pixelCount, 0);
        localChanges_.assign(Chunk::pixelCount, LocalChanges{});
    }
    const int index = Chunk::index(x, y);
    ++pendingCounts_[index];
    ++pendingTotal_;
    if (player == localPlayer_) {
        LocalChanges& changes = localChanges_[index];
        if (filling) {
            changes.newestFill = frameNumber_;
        }
        // The low bit marks a clear and the rest holds the frame. A clear earlier in this frame
        // keeps the bit set under a later fill, matching clear-wins. For example, at frame 7 a
        // clear then a fill stores 15.
        const bool clearedThisFrame = (changes.newestChange >> 1) == frameNumber_ && (changes.newestChange & 1) != 0;
        changes.newestChange = (frameNumber_ << 1) | ((!filling || clearedThisFrame) ? 1u : 0u);
        // The local queue's window holds the frames from 2 * delayFrames frames ago on.
        display_.setPixel(x, y, displayColour(index, settled, frameNumber_ - 2 * delayFrames_));
    }
    // Another player's change leaves the display as it is until the change settles.
}

uint32_t ChunkWithChangeQueues::displayColour(int index, uint32_t settled, uint32_t oldestFrame) const
{
    const LocalChanges& changes = localChanges_[index];
    // A stamp at or after the window's oldest frame means the change is still pending.
    const bool anyFill = changes.newestFill >= oldestFrame;
    const bool lastWasClear = (changes.newestChange >> 1) >= oldestFrame && (changes.newestChange & 1) != 0;
    return ChangeQueues::pendingColour(settled, anyFill, lastWasClear);
}

void ChunkWithChangeQueues::applyFrame(Chunk& target, int frame)
{
    // Fills of every player are applied before any clears, so a clear by anyone wins over a fill
    // in the same frame.
    for (const ChangeQueues& queues : queues_) {
        queues.forEachFilled(frame, [&](uint8_t x, uint8_t y) { target.setPixel(x, y, filledPixel); });
    }
    for (const ChangeQueues& queues : queues_) {
        queues.forEachCleared(frame, [&](uint8_t x, uint8_t y) { target.setPixel(x, y, clearedPixel); });
    }
}

void ChunkWithChangeQueues::frameAdvance()
{
    ++frameNumber_;
    // With nothing pending all queues are empty, so skipping their advance changes nothing. The
    // frame number still advances.
    if (pendingTotal_ == 0) {
        return;
    }
    applyFrame(settled_, 0);
    applyFrame(synced_, delayFrames_);

    auto forget = [&](uint8_t x, uint8_t y) {
        // Frame 0 is about to be dropped, so its changes leave the pending counts.
        --pendingCounts_[Chunk::index(x, y)];
        --pendingTotal_;
    };
    for (const ChangeQueues& queues : queues_) {
        queues.forEachFilled(0, forget);
        queues.forEachCleared(0, forget);
    }
    // Frame 0 has just settled; the display shows what the local player still has pending,
    // the frames of the window after it.
    const uint32_t oldestPending = frameNumber_ - 2 * delayFrames_;
    auto refresh = [&](uint8_t x, uint8_t y) {
        const int index = Chunk::index(x, y);
        // Only pixels changed in frame 0 can change colour, since only they settled. They are
        // recoloured from the updated settled_ pixel.
        display_.setPixel(x, y, displayColour(index, settled_.pixel(x, y), oldestPending));
    };
    for (const ChangeQueues& queues : queues_) {
        queues.forEachFilled(0, refresh);
        queues.forEachCleared(0, refresh);
    }
    for (ChangeQueues& queues : queues_) {
        // Shifting comes last, because everything above still reads frame 0.
        queues.frameAdvance();
    }
}
