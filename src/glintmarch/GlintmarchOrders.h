#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "ByteReader.h"
#include "PlayerOrders.h"

// Glintmarch's order bytes: a player sends at most one order a frame, and every client
// decodes every player's bytes with the one decoder here, so that all of them refuse the
// same bytes. All integers are little-endian.

// Bits 0 to 6 of an order's head byte.
enum class OrderKind : uint8_t {
    marchling = 0,
    walkSpeed = 1,
};

// Bit 7 of the head byte of a marchling order: the marchling's id follows its index.
constexpr uint8_t orderIdPresentBit = 0x80;
// A plain walker's steps per frame at the fastest speed; a faster one would let one player
// multiply the simulation work of every client.
constexpr uint8_t maxWalkSpeed = 3;

// An activity for the marchling at position `index` of its player's list as it stood
// before the frame's step; with an id, that marchling's id must be the same.
struct MarchlingOrder {
    uint16_t index = 0;
    std::optional<uint16_t> id;
    uint8_t activity = 0;
    uint8_t trigger = 0;
};

// Steps per frame of the player's plain walkers; 0 steps like 1.
struct WalkSpeedOrder {
    uint8_t speed = 1;
};

using GlintmarchOrder = std::variant<MarchlingOrder, WalkSpeedOrder>;

// Marchling order: head, index, id when present, activity, trigger (5 or 7 bytes).
// Walk-speed order: head, speed (2 bytes).
PlayerOrders encodeOrder(const GlintmarchOrder& order);

// The order at the reader's position, which moves past the bytes it used; bytes after
// them are left for the caller to ignore. Nothing when the bytes are not a well-formed
// order: an unknown kind, a missing byte, an activity or trigger code without a meaning,
// or a walk speed above maxWalkSpeed. Whether the marchling exists is the player's
// concern (PlayerState::giveOrder). Bit 7 of a walk-speed order's head is ignored.
std::optional<GlintmarchOrder> decodeOrder(ByteReader& reader);
