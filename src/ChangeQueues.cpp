/*
 * Records a window of frames of fill and clear coordinates as flat pair arrays with a cumulative
 * end count per frame, so a frame's pairs are the range between the previous frame's end and its
 * own. Changes are only ever appended to the newest frame. Queries replay a frame range in order,
 * and frameAdvance slides the window by one frame.
 */
#include "ChangeQueues.h"

ChangeQueues::ChangeQueues(int frames)
{
    // Every frame starts empty. add() increments ends.back(), so frames must be at least 1.
    filled_.ends.assign(static_cast<size_t>(frames), 0);
    cleared_.ends.assign(static_cast<size_t>(frames), 0);
}

bool ChangeQueues::Changes::contains(int frame, uint8_t x, uint8_t y) const
{
    // A linear scan of the frame's pairs; a frame with no changes costs nothing.
    for (size_t i = begin(frame), end = ends[frame]; i < end; ++i) {
        if (coordinates[2 * i] == x && coordinates[2 * i + 1] == y) {
            return true;
        }
    }
    return false;
}

void ChangeQueues::Changes::frameAdvance()
{
    const size_t removed = ends.front();
    // The oldest frame's pairs are always at the front, so dropping them is a prefix erase.
    coordinates.erase(coordinates.begin(), coordinates.begin() + static_cast<std::ptrdiff_t>(2 * removed));
    ends.erase(ends.begin());
    for (size_t& end : ends) {
        end -= removed;
    }
    // For example, ends {2,5,5} drop 2 pairs, become {3,3}, then gain an empty newest frame as
    // {3,3,3}. With a one-frame window the list is briefly empty and restarts at 0.
    ends.push_back(ends.empty() ? 0 : ends.back());
}

bool ChangeQueues::isSolid(uint8_t x, uint8_t y, bool start, int fromFrame, int toFrame) const
{
    bool solid = start;
    // Later frames override earlier ones, and checking clears after fills makes a clear win within
    // one frame.
    for (int frame = fromFrame; frame <= toFrame; ++frame) {
        if (filled_.contains(frame, x, y)) {
            solid = true;
        }
        if (cleared_.contains(frame, x, y)) {
            solid = false;
        }
    }
    return solid;
}

uint32_t ChangeQueues::displayColour(uint8_t x, uint8_t y, uint32_t pixel, int fromFrame, int toFrame) const
{
    bool anyFill = false;
    bool lastWasClear = false;
    for (int frame = fromFrame; frame <= toFrame; ++frame) {
        if (filled_.contains(frame, x, y)) {
            anyFill = true;
            lastWasClear = false;
        }
        if (cleared_.contains(frame, x, y)) {
            lastWasClear = true;
        }
    }
    return pendingColour(pixel, anyFill, lastWasClear);
}

uint32_t ChangeQueues::pendingColour(uint32_t pixel, bool anyFill, bool lastWasClear)
{
    // Any fill in the window shows one of two fixed colours, picked by whether the newest change
    // was a clear.
    if (anyFill) {
        return lastWasClear ? 0x66FFFFFFu : 0x88FFFFFFu;
    }
    // A pending clear over a non-empty pixel keeps its RGB and replaces only the alpha byte. An
    // empty pixel is left as it is.
    if (lastWasClear && pixel != 0) {
        return (pixel & 0xFFFFFFu) | 0x88000000u;
    }
    return pixel;
}

void ChangeQueues::frameAdvance()
{
    filled_.frameAdvance();
    cleared_.frameAdvance();
}
