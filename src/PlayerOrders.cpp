#include "PlayerOrders.h"

#include <algorithm>

#include "AssertCondition.h"

void packPlayerOrders(const PlayerOrders& orders, PackedFrameOrders& out)
{
    // The games produce a handful of bytes per frame; a longer array could not be
    // described by the one-byte length.
    BV_ASSERT(orders.size() <= 255);
    out.push_back(static_cast<uint8_t>(orders.size()));
    out.insert(out.end(), orders.begin(), orders.end());
}

FrameOrders unpackFrameOrders(const PackedFrameOrders& packed, size_t numPlayers)
{
    FrameOrders frame(numPlayers);
    size_t position = 0;
    for (PlayerOrders& orders : frame) {
        if (position >= packed.size())
            break;
        size_t length = packed[position++];
        size_t available = std::min(length, packed.size() - position);
        orders.assign(packed.begin() + static_cast<std::ptrdiff_t>(position),
                      packed.begin() + static_cast<std::ptrdiff_t>(position + available));
        position += available;
    }
    return frame;
}
