#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One player's order bytes for one simulation frame; empty means no order. At most
// 255 bytes, because the packed form carries the length in one byte.
using PlayerOrders = std::vector<uint8_t>;

// Every player's orders of one frame, indexed by player slot.
using FrameOrders = std::vector<PlayerOrders>;

// One frame's orders as bytes: per player in slot order a length byte and the bytes.
using PackedFrameOrders = std::vector<uint8_t>;

// Appends one player's packed entry: the length byte and the bytes.
void packPlayerOrders(const PlayerOrders& orders, PackedFrameOrders& out);

// Exactly numPlayers entries, read from the start of the packed bytes; bytes after the
// last entry are ignored. Never reads past the end: an entry whose length overruns the
// bytes keeps the bytes that are there, and entries without a length byte are empty.
FrameOrders unpackFrameOrders(const PackedFrameOrders& packed, size_t numPlayers);
