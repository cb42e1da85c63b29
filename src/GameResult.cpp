#include "GameResult.h"

#include <algorithm>

namespace {

void putLE(std::vector<uint8_t>& out, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool getLE(const uint8_t*& cursor, std::size_t& remaining, std::size_t width, uint64_t& value)
{
    if (remaining < width)
        return false;
    value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<uint64_t>(cursor[i]) << (8 * i);
    cursor += width;
    remaining -= width;
    return true;
}

// Reads a count that may not exceed the bytes after it; the reservation is bounded by
// what those bytes can actually hold, so a forged count never allocates beyond the data.
bool getCount(const uint8_t*& cursor, std::size_t& remaining, uint64_t& count)
{
    return getLE(cursor, remaining, 8, count) && count <= remaining;
}

}  // namespace

std::vector<uint8_t> encodeGameResult(const GameResult& result)
{
    std::vector<uint8_t> out;
    putLE(out, result.frame, 4);
    putLE(out, result.teamScores.size(), 8);
    for (const std::vector<int64_t>& team : result.teamScores) {
        putLE(out, team.size(), 8);
        for (int64_t value : team)
            putLE(out, static_cast<uint64_t>(value), 8);
    }
    putLE(out, result.stateChecksum, 8);
    return out;
}

bool decodeTeamScores(const uint8_t*& cursor, std::size_t& remaining, std::vector<std::vector<int64_t>>& teamScores)
{
    uint64_t teamCount = 0;
    if (!getCount(cursor, remaining, teamCount))
        return false;
    teamScores.reserve(teamScores.size() + std::min<uint64_t>(teamCount, remaining / 8));
    for (uint64_t t = 0; t < teamCount; ++t) {
        uint64_t valueCount = 0;
        if (!getCount(cursor, remaining, valueCount))
            return false;
        std::vector<int64_t>& team = teamScores.emplace_back();
        team.reserve(std::min<uint64_t>(valueCount, remaining / 8));
        for (uint64_t v = 0; v < valueCount; ++v) {
            uint64_t value = 0;
            if (!getLE(cursor, remaining, 8, value))
                return false;
            team.push_back(static_cast<int64_t>(value));
        }
    }
    return true;
}

bool decodeGameResult(const uint8_t*& cursor, std::size_t& remaining, GameResult& result)
{
    uint64_t frame = 0;
    if (!getLE(cursor, remaining, 4, frame))
        return false;
    result.frame = static_cast<uint32_t>(frame);
    if (!decodeTeamScores(cursor, remaining, result.teamScores))
        return false;
    return getLE(cursor, remaining, 8, result.stateChecksum);
}

bool decodeGameResult(const std::vector<uint8_t>& blob, GameResult& result)
{
    const uint8_t* cursor = blob.data();
    std::size_t remaining = blob.size();
    return decodeGameResult(cursor, remaining, result);
}
