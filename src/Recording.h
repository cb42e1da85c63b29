#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <vector>

#include "GameRecord.h"
#include "PlayerOrders.h"

// A finished game's packed orders, chunk k holding what the players gave in exchange
// step k, together with the game's record. Every chunk packs one entry per player of
// the record.
class Recording {
public:
    Recording(std::vector<PackedFrameOrders> frames, GameRecord info);

    // The bytes of a recording file.
    std::vector<uint8_t> serialize() const;

    // Chunk n unpacked; past the last chunk, a frame without orders.
    FrameOrders frameOrders(int n) const;
    // One player's entry of chunk n; empty past the last chunk or for an unknown player.
    PlayerOrders playerOrders(int n, int player) const;

    size_t numPlayers() const { return info_.slots.size(); }
    const std::deque<PackedFrameOrders>& chunks() const { return chunks_; }
    const GameRecord& info() const { return info_; }

private:
    std::deque<PackedFrameOrders> chunks_;
    GameRecord info_;
};

// Reads a recording file; every failure is a runtime error beginning
// "Failed to load recording, ".
Recording loadRecording(const std::filesystem::path& path);
