#pragma once

#include <cstdint>
#include <optional>

#include "PlayerOrders.h"

// The bits of a Skyvanes order byte. The low four are the held keys, which stay in force
// until the next order; fire and lock are requests of this frame. Bits 0x40 and 0x80
// carry nothing.
enum SkyvanesOrderBit : uint8_t {
    turnLeftBit = 0x01,
    turnRightBit = 0x02,
    thrustBit = 0x04,
    brakeBit = 0x08,
    fireBit = 0x10,
    lockBit = 0x20,
};

inline constexpr uint8_t heldKeyBits = 0x0F;

// One player's order of one frame.
struct SkyvanesOrder {
    // Turn left, turn right, thrust, brake: the bits of heldKeyBits.
    uint8_t keys = 0;
    bool fire = false;
    bool lock = false;

    friend bool operator==(const SkyvanesOrder&, const SkyvanesOrder&) = default;
};

// One byte; key bits outside heldKeyBits are dropped.
PlayerOrders encodeSkyvanesOrder(const SkyvanesOrder& order);

// The order in a player's bytes of one frame: nothing for an empty order. Only the first
// byte is read, so any bytes a peer sends decode to a valid order.
std::optional<SkyvanesOrder> decodeSkyvanesOrder(const PlayerOrders& orders);
