#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "CollisionBitmap.h"
#include "PlayerOrders.h"

// A steering order: the direction from the window's centre to the pointer, each axis
// scaled to -steeringScale ... steeringScale. On the wire it is 8 bytes, x then y, each a
// little-endian int32; an empty order steers nothing.
struct SteeringOrder {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(SteeringOrder, SteeringOrder) = default;
};

inline constexpr int32_t steeringScale = 16384;
inline constexpr size_t steeringOrderSize = 8;

// The order for a pointer at (pointerX, pointerY) window pixels, y counted from the
// bottom: its offset from the window's centre over half the shorter window side, each
// axis clamped to [-1, 1] and truncated to steeringScale.
SteeringOrder steeringFromPointer(float pointerX, float pointerY, float windowWidth, float windowHeight);

PlayerOrders encodeSteeringOrder(SteeringOrder order);

// The order in a player's bytes, as every client reads it: fewer than 8 bytes carry no
// order; bytes after the eighth are ignored; x and y are clamped to -steeringScale ...
// steeringScale, since a peer may send any value.
std::optional<SteeringOrder> decodeSteeringOrder(const PlayerOrders& bytes);

// What an order adds to a snarvel's velocity per frame: x * 128 / steeringScale and the
// same for y, truncated toward zero (at most 128 per axis).
FixedVector steeringVelocityChange(SteeringOrder order);
