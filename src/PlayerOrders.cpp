#include "PlayerOrders.h"

#include <algorithm>
#include <span>
#include <utility>

#include "AssertCondition.h"
#include "ByteReader.h"
#include "ByteWriter.h"

void packPlayerOrders(const PlayerOrders& orders, PackedFrameOrders& out)
{
    // The games produce a handful of bytes per frame; a longer array could not be
    // described by the one-byte length.
    BV_ASSERT(orders.size() <= 255);
    ByteWriter packed(std::move(out));
    packed.writeU8(static_cast<uint8_t>(orders.size()));
    packed.writeRaw(orders);
    out = packed.take();
}

FrameOrders unpackFrameOrders(const PackedFrameOrders& packed, size_t numPlayers)
{
    FrameOrders frame(numPlayers);
    ByteReader in(packed);
    for (PlayerOrders& orders : frame) {
        uint8_t length = 0;
        if (!in.readU8(length))
            break;
        std::span<const uint8_t> bytes;
        in.readView(std::min<size_t>(length, in.remaining()), bytes);
        orders.assign(bytes.begin(), bytes.end());
    }
    return frame;
}
