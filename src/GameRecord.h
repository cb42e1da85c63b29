#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Credentials.h"

class ByteReader;
class ByteWriter;

// One finished (or still running) game as the lobby server reports it, and the
// information record at the head of a recording file. The player lists run in player
// index order.
struct GameRecord {
    std::vector<uint8_t> gameConfig;
    bool completed = false;
    uint64_t time = 0;  // milliseconds since 1970-01-01 UTC, 0 when not set
    std::vector<PlayerId> ids;
    std::vector<std::string> names;
    std::vector<uint16_t> slots;
    std::vector<std::vector<uint8_t>> reportedResults;  // GameResult blobs, empty when not reported

    // The result blob that every player who reported one agrees on; absent when nobody
    // reported or two reports differ.
    std::optional<std::vector<uint8_t>> agreedResult() const;

    bool operator==(const GameRecord&) const = default;
};

void serializeGameRecord(const GameRecord& record, ByteWriter& out);

// Decodes the fields in order, in place; on a shortfall returns false with the fields
// decoded so far holding their new values.
bool readGameRecord(ByteReader& in, GameRecord& record);
