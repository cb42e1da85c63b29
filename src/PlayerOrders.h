#pragma once

#include <cstdint>
#include <vector>

// One player's order bytes for one simulation frame; empty means no order. At most
// 255 bytes, because the packed form carries the length in one byte.
using PlayerOrders = std::vector<uint8_t>;

// Every player's orders of one frame, indexed by player slot.
using FrameOrders = std::vector<PlayerOrders>;

// One frame's orders as bytes: per player in slot order a length byte and the bytes.
using PackedFrameOrders = std::vector<uint8_t>;
