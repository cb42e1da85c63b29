#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A finished game's outcome: what GAME_END carries and replays are verified against.
struct GameResult {
    uint32_t frame = 0;
    std::vector<std::vector<int64_t>> teamScores;
    uint64_t stateChecksum = 0;
};

// The GAME_END blob: frame, team count, per team its value count and values, checksum.
std::vector<uint8_t> encodeGameResult(const GameResult& result);

// Appends teams to teamScores, consuming what it reads; stops at the first shortfall
// with what was read so far kept (a team whose value count was read keeps the values
// read after it). Returns true when every team was read in full.
bool decodeTeamScores(const uint8_t*& cursor, std::size_t& remaining, std::vector<std::vector<int64_t>>& teamScores);

// Fills a result that starts empty as far as the blob allows; the checksum is read only
// after every team was read in full, and bytes after it are ignored. Returns true when
// the checksum was read. An empty blob stands for "no result".
bool decodeGameResult(const uint8_t*& cursor, std::size_t& remaining, GameResult& result);
bool decodeGameResult(const std::vector<uint8_t>& blob, GameResult& result);
