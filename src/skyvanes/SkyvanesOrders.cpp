/*
 * Packs one player's frame order into a single byte and unpacks it again: the held keys are masked
 * to their four bits, and fire and lock each take one flag bit.
 */
#include "skyvanes/SkyvanesOrders.h"

PlayerOrders encodeSkyvanesOrder(const SkyvanesOrder& order)
{
    const auto byte =
        static_cast<uint8_t>((order.keys & heldKeyBits) | (order.fire ? fireBit : 0) | (order.lock ? lockBit : 0));
    return {byte};
}

std::optional<SkyvanesOrder> decodeSkyvanesOrder(const PlayerOrders& orders)
{
    if (orders.empty())
        return std::nullopt;
    const uint8_t byte = orders.front();
    SkyvanesOrder order;
    order.keys = byte & heldKeyBits;
    order.fire = (byte & fireBit) != 0;
    order.lock = (byte & lockBit) != 0;
    return order;
}
