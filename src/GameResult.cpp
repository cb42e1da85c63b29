/*
 * Encodes and decodes game result blobs: frame, nested team score lists with 64-bit counts, then
 * checksum. Every decoder goes through readTeamScores, which checks each count against the
 * remaining bytes before reserving space.
 */
#include "GameResult.h"

#include <algorithm>

#include "ByteReader.h"
#include "ByteWriter.h"

namespace {

// A count may not exceed the bytes after it; the reservation is bounded by what those
// bytes can actually hold, so a forged count never allocates beyond the data.
bool readCount(ByteReader& in, uint64_t& count)
{
    // For example, a count of 1000 with 40 bytes left fails at once, before anything is reserved.
    return in.readU64(count) && count <= in.remaining();
}

bool readTeamScores(ByteReader& in, std::vector<std::vector<int64_t>>& teamScores)
{
    uint64_t teamCount = 0;
    if (!readCount(in, teamCount))
        return false;
    // Each team needs at least its 8-byte count, so the remaining bytes divided by 8 bounds the
    // teams. For example, 80 bytes left reserve room for at most 10 more.
    teamScores.reserve(teamScores.size() + std::min<uint64_t>(teamCount, in.remaining() / 8));
    for (uint64_t t = 0; t < teamCount; ++t) {
        uint64_t valueCount = 0;
        if (!readCount(in, valueCount))
            return false;
        // The team is appended before its values are read, so a shortfall keeps a partial last
        // team.
        std::vector<int64_t>& team = teamScores.emplace_back();
        team.reserve(std::min<uint64_t>(valueCount, in.remaining() / 8));
        for (uint64_t v = 0; v < valueCount; ++v) {
            int64_t value = 0;
            if (!in.readI64(value))
                return false;
            team.push_back(value);
        }
    }
    return true;
}

bool readGameResult(ByteReader& in, GameResult& result)
{
    // The checksum is read only after every team was read in full.
    return in.readU32(result.frame) && readTeamScores(in, result.teamScores) && in.readU64(result.stateChecksum);
}

}  // namespace

std::vector<uint8_t> encodeGameResult(const GameResult& result)
{
    ByteWriter out;
    out.writeU32(result.frame);
    out.writeU64(result.teamScores.size());
    for (const std::vector<int64_t>& team : result.teamScores) {
        out.writeU64(team.size());
        for (int64_t value : team)
            out.writeI64(value);
    }
    out.writeU64(result.stateChecksum);
    return out.take();
}

bool decodeTeamScores(const uint8_t*& cursor, std::size_t& remaining, std::vector<std::vector<int64_t>>& teamScores)
{
    return ByteReader::readAtCursor(cursor, remaining,
                                    [&teamScores](ByteReader& in) { return readTeamScores(in, teamScores); });
}

bool decodeGameResult(const uint8_t*& cursor, std::size_t& remaining, GameResult& result)
{
    return ByteReader::readAtCursor(cursor, remaining,
                                    [&result](ByteReader& in) { return readGameResult(in, result); });
}

bool decodeGameResult(const std::vector<uint8_t>& blob, GameResult& result)
{
    ByteReader in(blob);
    // Trailing bytes are not checked. An empty blob fails at the frame read.
    return readGameResult(in, result);
}
