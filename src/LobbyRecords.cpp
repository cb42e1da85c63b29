/*
 * Decodes and encodes the lobby's player, room and running-game records in a fixed field order,
 * with the readers built on ByteReader's sized and vector reads and the writers mirroring them on
 * ByteWriter. Optional fields and records travel as a presence flag followed by the value.
 * readOptional decodes into a fresh value and replaces the target only after the whole value has
 * decoded. A room nests its running game and its last results index, so readRoom and writeRoom
 * must keep the same field order for both sides to agree. The RoomRecord queries used by the
 * screens also live here.
 */
#include "LobbyRecords.h"

#include <algorithm>

#include "ByteReader.h"
#include "ByteWriter.h"

namespace {

// A presence flag, then the value when present; a shortfall inside the value leaves out
// as it was.
template <typename T, typename ReadValue>
bool readOptional(ByteReader& in, std::optional<T>& out, ReadValue readValue)
{
    bool present = false;
    if (!in.readBool(present))
        return false;
    if (!present) {
        out.reset();
        return true;
    }
    T value{};
    if (!readValue(value))
        return false;
    out = std::move(value);
    return true;
}

}  // namespace

bool RoomRecord::canJoin() const
{
    // Fullness is tested with != against maxPlayers. For example, 4 members with maxPlayers 4
    // gives false, and 3 members with no running game gives true.
    return members.size() != maxPlayers && !runningGame.has_value();
}

std::size_t RoomRecord::memberIndex(uint16_t player) const
{
    // When the player is absent, find returns end, so the difference is members.size(). For
    // example, with members {7, 3}, player 3 gives 1 and player 9 gives 2.
    return static_cast<std::size_t>(std::find(members.begin(), members.end(), player) - members.begin());
}

bool RoomRecord::allReady() const
{
    return std::all_of(ready.begin(), ready.end(), [](bool flag) { return flag; });
}

bool readString(ByteReader& in, std::string& out)
{
    return in.readSizedString(out);
}

bool readBytes(ByteReader& in, std::vector<uint8_t>& out)
{
    return in.readSizedBytes(out);
}

bool readU16Vector(ByteReader& in, std::vector<uint16_t>& out)
{
    return in.readU16Vector(out);
}

bool readBoolVector(ByteReader& in, std::vector<bool>& out)
{
    return in.readBoolVector(out);
}

bool readStringVector(ByteReader& in, std::vector<std::string>& out)
{
    return in.readSizedStringVector(out);
}

bool readBytesVector(ByteReader& in, std::vector<std::vector<uint8_t>>& out)
{
    return in.readSizedBytesVector(out);
}

bool readOptionalU16(ByteReader& in, std::optional<uint16_t>& out)
{
    return readOptional(in, out, [&in](uint16_t& value) { return in.readU16(value); });
}

bool readOptionalPlayer(ByteReader& in, std::optional<PlayerRecord>& out)
{
    return readOptional(in, out,
                        [&in](PlayerRecord& value) { return in.readSizedBytes(value.id) && in.readI16(value.room); });
}

bool readRoom(ByteReader& in, RoomRecord& out)
{
    // Fields are read in exactly writeRoom's order. The && chain stops at the first shortfall, so
    // the fields before it hold new values and the later ones keep what they held.
    return in.readSizedString(out.description) && in.readU16(out.minPlayers) && in.readU16(out.maxPlayers) &&
        in.readSizedBytes(out.gameConfig) && in.readBool(out.allowRepeatedPlayerIds) && in.readBool(out.allowGuests) &&
        in.readU16Vector(out.members) && in.readI16Vector(out.requestedSlot) && in.readU16Vector(out.assignedSlot) &&
        in.readBoolVector(out.ready) && in.readU64(out.startStamp) &&
        readOptionalRunningGameState(in, out.runningGame) && readOptionalU16(in, out.lastResultsIndex);
}

bool readOptionalRoom(ByteReader& in, std::optional<RoomRecord>& out)
{
    return readOptional(in, out, [&in](RoomRecord& value) { return readRoom(in, value); });
}

bool readRunningGameState(ByteReader& in, RunningGameState& out)
{
    // The order is the port offset, the started flag, the participants, then the disconnected
    // flags, matching writeRunningGameState.
    return readOptionalU16(in, out.serverPortOffset) && in.readBool(out.started) &&
        in.readU16Vector(out.participants) && in.readBoolVector(out.disconnected);
}

bool readOptionalRunningGameState(ByteReader& in, std::optional<RunningGameState>& out)
{
    return readOptional(in, out, [&in](RunningGameState& value) { return readRunningGameState(in, value); });
}

namespace {

void writeU16Vector(const std::vector<uint16_t>& values, ByteWriter& out)
{
    // The count is written as 64 bits ahead of the elements, and then each element follows.
    out.writeU64(values.size());
    for (uint16_t value : values)
        out.writeU16(value);
}

void writeBoolVector(const std::vector<bool>& values, ByteWriter& out)
{
    out.writeU64(values.size());
    for (bool value : values)
        out.writeBool(value);
}

}  // namespace

void writeOptionalU16(const std::optional<uint16_t>& value, ByteWriter& out)
{
    out.writeBool(value.has_value());
    if (value)
        out.writeU16(*value);
}

void writeOptionalPlayer(const std::optional<PlayerRecord>& player, ByteWriter& out)
{
    out.writeBool(player.has_value());
    if (!player)
        return;
    out.writeSizedBytes(player->id);
    out.writeI16(player->room);
}

void writeRoom(const RoomRecord& room, ByteWriter& out)
{
    out.writeSizedString(room.description);
    out.writeU16(room.minPlayers);
    out.writeU16(room.maxPlayers);
    out.writeSizedBytes(room.gameConfig);
    out.writeBool(room.allowRepeatedPlayerIds);
    out.writeBool(room.allowGuests);
    writeU16Vector(room.members, out);
    // requestedSlot is signed, so it gets its own count-and-I16 loop instead of writeU16Vector,
    // which keeps -1 (automatic) intact.
    out.writeU64(room.requestedSlot.size());
    for (int16_t slot : room.requestedSlot)
        out.writeI16(slot);
    writeU16Vector(room.assignedSlot, out);
    writeBoolVector(room.ready, out);
    out.writeU64(room.startStamp);
    // The running game and the last results index come last, each as a presence flag and value, in
    // the order readRoom decodes them.
    writeOptionalRunningGameState(room.runningGame, out);
    writeOptionalU16(room.lastResultsIndex, out);
}

void writeOptionalRoom(const std::optional<RoomRecord>& room, ByteWriter& out)
{
    out.writeBool(room.has_value());
    if (room)
        writeRoom(*room, out);
}

void writeRunningGameState(const RunningGameState& state, ByteWriter& out)
{
    writeOptionalU16(state.serverPortOffset, out);
    out.writeBool(state.started);
    writeU16Vector(state.participants, out);
    writeBoolVector(state.disconnected, out);
}

void writeOptionalRunningGameState(const std::optional<RunningGameState>& state, ByteWriter& out)
{
    out.writeBool(state.has_value());
    if (state)
        writeRunningGameState(*state, out);
}
