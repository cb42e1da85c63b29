#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One player's pending terrain changes inside one chunk, for a window of consecutive
// frames (frame 0 the oldest). Coordinates are the chunk's local (x, y) bytes.
class ChangeQueues {
public:
    explicit ChangeQueues(int frames);

    int frameCount() const { return static_cast<int>(filled_.ends.size()); }

    void addFilled(uint8_t x, uint8_t y) { filled_.add(x, y); }
    void addCleared(uint8_t x, uint8_t y) { cleared_.add(x, y); }

    template <typename Action>
    void forEachFilled(int frame, Action&& action) const
    {
        filled_.forEach(frame, action);
    }
    template <typename Action>
    void forEachCleared(int frame, Action&& action) const
    {
        cleared_.forEach(frame, action);
    }

    // Replays frames from..to (inclusive) over start: within a frame fills come first,
    // then clears, so a clear wins.
    bool isSolid(uint8_t x, uint8_t y, bool start, int fromFrame, int toFrame) const;
    // How a pixel looks with the changes of frames from..to pending on top of it.
    uint32_t displayColour(uint8_t x, uint8_t y, uint32_t pixel, int fromFrame, int toFrame) const;
    // The same from what the pending changes amount to: whether any of them is a fill, and
    // whether the newest frame that changes the pixel clears it (a clear wins within a frame).
    static uint32_t pendingColour(uint32_t pixel, bool anyFill, bool lastWasClear);

    // Drops frame 0 and opens an empty newest frame.
    void frameAdvance();

private:
    struct Changes {
        std::vector<uint8_t> coordinates;  // x, y pairs in the order given
        std::vector<size_t> ends;          // cumulative pair count at the end of each frame

        void add(uint8_t x, uint8_t y)
        {
            coordinates.push_back(x);
            coordinates.push_back(y);
            ++ends.back();
        }
        size_t begin(int frame) const { return frame == 0 ? 0 : ends[frame - 1]; }
        bool contains(int frame, uint8_t x, uint8_t y) const;
        template <typename Action>
        void forEach(int frame, Action& action) const
        {
            for (size_t i = begin(frame), end = ends[frame]; i < end; ++i) {
                action(coordinates[2 * i], coordinates[2 * i + 1]);
            }
        }
        void frameAdvance();
    };

    Changes filled_;
    Changes cleared_;
};
