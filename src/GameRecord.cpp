/*
 * Writes game records field by field and reads them back, and finds the result that the players
 * agree on. Each list goes out as a 64-bit count followed by its items, in the shape the vector
 * readers in readGameRecord expect.
 */
#include "GameRecord.h"

#include "ByteReader.h"
#include "ByteWriter.h"

void serializeGameRecord(const GameRecord& record, ByteWriter& out)
{
    out.writeSizedBytes(record.gameConfig);
    out.writeBool(record.completed);
    out.writeU64(record.time);
    out.writeU64(record.ids.size());
    for (const PlayerId& id : record.ids)
        out.writeSizedBytes(id);
    out.writeU64(record.names.size());
    for (const std::string& name : record.names)
        out.writeSizedString(name);
    out.writeU64(record.slots.size());
    for (uint16_t slot : record.slots)
        out.writeU16(slot);
    out.writeU64(record.reportedResults.size());
    for (const std::vector<uint8_t>& result : record.reportedResults)
        out.writeSizedBytes(result);
}

bool readGameRecord(ByteReader& in, GameRecord& record)
{
    // The order must match serializeGameRecord exactly. The chain stops at the first field that
    // fails.
    return in.readSizedBytes(record.gameConfig) && in.readBool(record.completed) && in.readU64(record.time) &&
        in.readSizedBytesVector(record.ids) && in.readSizedStringVector(record.names) &&
        in.readU16Vector(record.slots) && in.readSizedBytesVector(record.reportedResults);
}

std::optional<std::vector<uint8_t>> GameRecord::agreedResult() const
{
    const std::vector<uint8_t>* agreed = nullptr;
    for (const std::vector<uint8_t>& reported : reportedResults) {
        // An empty blob means no report, so a player who did not report never causes a
        // disagreement.
        if (reported.empty())
            continue;
        if (agreed && reported != *agreed)
            return std::nullopt;
        agreed = &reported;
    }
    if (!agreed)
        return std::nullopt;
    // Returns a copy of the blob; the record is left unchanged.
    return *agreed;
}
