/*
 * Each encoder writes a message body's fields into a ByteWriter and returns the bytes; the
 * matching decoder reads the same fields in the same order from a ByteReader, and where a field
 * depends on an earlier flag or id (connection nonce, login hash, refusal reason) both sides test
 * that value first so the layouts stay in step. makeLobbyMessage puts the type byte in front of an
 * encoded body, and messageTypeName maps that byte back to a name. Game record ids are 16-bit
 * offsets from the list's firstIndex, and the two id helpers at the end convert between positions
 * and ids with wraparound.
 */
#include "LobbyMessages.h"

#include <array>
#include <utility>

#include "ByteReader.h"
#include "ByteWriter.h"

const char* messageTypeName(uint8_t type)
{
    // Indexed by the type code, so the order must match LobbyMessageType exactly: 21 names for the
    // codes 0 through 20.
    static constexpr std::array<const char*, 21> names = {
        "VERSION",          "CONNECTION_RESPONSE", "AUTH_REQUEST",       "AUTH_RESPONSE",
        "LOBBY_STATE",      "MOVE_TO_GAME_ROOM",   "SET_READY_STATE",    "MOVE_TO_SLOT",
        "CREATE_GAME",      "GAME_START",          "RUNNING_GAME_STATE", "GAME_END",
        "GAME_RESULTS",     "PLAYER_NAMES",        "CHANGE_NAME",        "SERVER_ERROR",
        "KEEP_ALIVE",       "REQUEST_RECORDING",   "RECORDING_DATA",     "GUEST_CREDENTIALS",
        "UPLOAD_RECORDING",
    };
    // Any code of 21 or more, for instance one from a newer server, yields "UNKNOWN" instead of
    // reading past the array.
    return type < names.size() ? names[type] : "UNKNOWN";
}

void appendSizedBytes(std::span<const uint8_t> data, std::vector<uint8_t>& out)
{
    // The writer takes over the caller's vector and appends after its existing bytes; until the
    // assignment below hands the result back, out must not be used.
    ByteWriter writer(std::move(out));
    writer.writeSizedBytes(data);
    out = writer.take();
}

void appendSizedBytes(std::string_view text, std::vector<uint8_t>& out)
{
    // The characters are written as raw bytes with a length prefix and no terminator.
    appendSizedBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, out);
}

std::vector<uint8_t> makeLobbyMessage(LobbyMessageType type, std::span<const uint8_t> body)
{
    ByteWriter message;
    // The body follows the type byte without a length prefix, so the body runs to the end of the
    // frame.
    message.writeU8(static_cast<uint8_t>(type));
    message.writeRaw(body);
    return message.take();
}

std::vector<uint8_t> encodeVersion(uint32_t version)
{
    ByteWriter out;
    out.writeU32(version);
    return out.take();
}

bool decodeVersion(ByteReader& in, uint32_t& version)
{
    return in.readU32(version);
}

std::vector<uint8_t> encodeConnectionResponse(const ConnectionResponse& response)
{
    ByteWriter out;
    out.writeBool(response.accepted);
    // A refused response ends after the flag; the decoder below accepts such a one-byte body as
    // complete.
    if (response.accepted)
        out.writeSizedBytes(response.nonce);
    return out.take();
}

bool decodeConnectionResponse(ByteReader& in, ConnectionResponse& response)
{
    if (!in.readBool(response.accepted))
        return false;
    return !response.accepted || in.readSizedBytes(response.nonce);
}

std::vector<uint8_t> encodeAuthRequest(const AuthRequest& request)
{
    ByteWriter out;
    out.writeSizedBytes(request.id);
    // An empty id is a guest login and carries no hash, so its body is just the zero length.
    if (!request.id.empty())
        out.writeU64(request.loginHash);
    return out.take();
}

bool decodeAuthRequest(ByteReader& in, AuthRequest& request)
{
    if (!in.readSizedBytes(request.id))
        return false;
    // Reset first so a guest request decoded into a reused struct does not keep the hash of an
    // earlier login.
    request.loginHash = 0;
    return request.id.empty() || in.readU64(request.loginHash);
}

std::vector<uint8_t> encodeAuthResponse(const AuthResponse& response)
{
    ByteWriter out;
    out.writeBool(response.ok);
    // A refusal carries only the reason; the two uninterpreted values and the player number exist
    // only on success.
    if (!response.ok) {
        out.writeSizedString(response.reason);
        return out.take();
    }
    out.writeU16(response.uninterpreted1);
    out.writeU16(response.uninterpreted2);
    out.writeU16(response.ownPlayer);
    return out.take();
}

bool decodeAuthResponse(ByteReader& in, AuthResponse& response)
{
    if (!in.readBool(response.ok))
        return false;
    if (!response.ok)
        return in.readSizedString(response.reason);
    return in.readU16(response.uninterpreted1) && in.readU16(response.uninterpreted2) && in.readU16(response.ownPlayer);
}

std::vector<uint8_t> encodeLobbyState(const LobbyState& state)
{
    ByteWriter out;
    // Each count is a uint64 even though lists are indexed by 16-bit numbers.
    out.writeU64(state.players.size());
    for (const std::optional<PlayerRecord>& player : state.players)
        writeOptionalPlayer(player, out);
    out.writeU64(state.rooms.size());
    for (const std::optional<RoomRecord>& room : state.rooms)
        writeOptionalRoom(room, out);
    return out.take();
}

// An absent entry is a single byte, so a count within the bytes could still ask for far
// more records than any message holds; the lists are indexed by 16-bit numbers, and no
// entry beyond them could ever be addressed.
bool readLobbyState(ByteReader& in, LobbyState& state)
{
    // Because of the &&, a failure in the player list leaves state.rooms exactly as it was before
    // this call.
    constexpr size_t absentEntrySize = 1;
    return in.readElements(
               state.players, absentEntrySize,
               [&in](std::optional<PlayerRecord>& player) { return readOptionalPlayer(in, player); },
               maxLobbyListEntries) &&
        in.readElements(
            state.rooms, absentEntrySize, [&in](std::optional<RoomRecord>& room) { return readOptionalRoom(in, room); },
            maxLobbyListEntries);
}

std::vector<uint8_t> encodeMoveToGameRoom(int16_t room)
{
    ByteWriter out;
    out.writeI16(room);
    return out.take();
}

bool decodeMoveToGameRoom(ByteReader& in, int16_t& room)
{
    return in.readI16(room);
}

std::vector<uint8_t> encodeSetReadyState(bool ready)
{
    ByteWriter out;
    out.writeBool(ready);
    return out.take();
}

bool decodeSetReadyState(ByteReader& in, bool& ready)
{
    return in.readBool(ready);
}

std::vector<uint8_t> encodeMoveToSlot(int16_t slot)
{
    ByteWriter out;
    out.writeI16(slot);
    return out.take();
}

bool decodeMoveToSlot(ByteReader& in, int16_t& slot)
{
    return in.readI16(slot);
}

std::vector<uint8_t> encodeCreateGame(const CreateGameRequest& request)
{
    ByteWriter out;
    out.writeSizedString(request.description);
    out.writeSizedBytes(request.gameConfig);
    out.writeU16(request.minPlayers);
    out.writeU16(request.maxPlayers);
    out.writeBool(request.allowRepeatedPlayerIds);
    out.writeBool(request.allowGuests);
    return out.take();
}

bool decodeCreateGame(ByteReader& in, CreateGameRequest& request)
{
    return in.readSizedString(request.description) && in.readSizedBytes(request.gameConfig) &&
        in.readU16(request.minPlayers) && in.readU16(request.maxPlayers) &&
        in.readBool(request.allowRepeatedPlayerIds) && in.readBool(request.allowGuests);
}

std::vector<uint8_t> encodeGameStart(uint64_t value)
{
    ByteWriter out;
    out.writeU64(value);
    return out.take();
}

bool decodeGameStart(ByteReader& in, uint64_t& value)
{
    return in.readU64(value);
}

std::vector<uint8_t> encodeRunningGameState(const RunningGameState& state)
{
    ByteWriter out;
    writeRunningGameState(state, out);
    return out.take();
}

std::vector<uint8_t> encodeGameEnd(std::span<const uint8_t> result)
{
    ByteWriter out;
    out.writeSizedBytes(result);
    return out.take();
}

bool decodeGameEnd(ByteReader& in, std::vector<uint8_t>& result)
{
    return in.readSizedBytes(result);
}

std::vector<uint8_t> encodeGameResults(uint32_t firstIndex, const std::vector<GameRecord>& records)
{
    ByteWriter out;
    out.writeU32(firstIndex);
    out.writeU64(records.size());
    for (const GameRecord& record : records)
        serializeGameRecord(record, out);
    return out.take();
}

bool readGameRecords(ByteReader& in, std::vector<GameRecord>& records)
{
    // The config length, completed, time and the four list counts.
    constexpr size_t smallestRecord = 8 + 1 + 8 + 4 * 8;
    return in.readElements(records, smallestRecord, [&in](GameRecord& record) { return readGameRecord(in, record); });
}

bool decodeGameResults(ByteReader& in, uint32_t& firstIndex, std::vector<GameRecord>& records)
{
    // The read cannot fail once 4 bytes are present, so its result is not checked. A 3-byte body
    // keeps the old firstIndex and passes those 3 bytes on as the record list.
    if (in.remaining() >= 4)
        in.readU32(firstIndex);
    return readGameRecords(in, records);
}

uint16_t gameRecordId(uint32_t firstIndex, size_t position)
{
    // The sum is truncated to 16 bits: firstIndex 65535 and position 2 give 65537, which becomes
    // id 1.
    return static_cast<uint16_t>(firstIndex + position);
}

const GameRecord* gameRecordWithId(const std::vector<GameRecord>& records, uint32_t firstIndex, uint16_t id)
{
    // The subtraction is done in 16 bits so wrapped ids map back: id 1 with firstIndex 65535 gives
    // position 2. An id just before firstIndex, such as 65534, gives position 65535, which is out
    // of range for any list shorter than 65536 records and returns nullptr.
    const size_t position = static_cast<uint16_t>(id - static_cast<uint16_t>(firstIndex));
    return position < records.size() ? &records[position] : nullptr;
}

std::vector<uint8_t> encodePlayerNames(const std::vector<PlayerInfo>& entries)
{
    ByteWriter out;
    out.writeU64(entries.size());
    for (const PlayerInfo& entry : entries) {
        out.writeSizedBytes(entry.id);
        out.writeSizedString(entry.name);
        out.writeBool(entry.guest);
    }
    return out.take();
}

bool decodePlayerNames(ByteReader& in, std::vector<PlayerInfo>& entries)
{
    // Starts from empty so that no entry of an earlier list remains when the count cannot be read.
    entries.clear();
    // The id and name lengths and the guest flag.
    constexpr size_t smallestEntry = 8 + 8 + 1;
    return in.readElements(entries, smallestEntry, [&in](PlayerInfo& entry) {
        return in.readSizedBytes(entry.id) && in.readSizedString(entry.name) && in.readBool(entry.guest);
    });
}

std::vector<uint8_t> encodeChangeName(std::string_view name)
{
    ByteWriter out;
    out.writeSizedString(name);
    return out.take();
}

bool decodeChangeName(ByteReader& in, std::string& name)
{
    return in.readSizedString(name);
}

std::vector<uint8_t> encodeServerError(const ServerError& error)
{
    ByteWriter out;
    // The fatal flag precedes the text, and decoding reads them in that order.
    out.writeBool(error.fatal);
    out.writeSizedString(error.text);
    return out.take();
}

bool decodeServerError(ByteReader& in, ServerError& error)
{
    return in.readBool(error.fatal) && in.readSizedString(error.text);
}

std::vector<uint8_t> encodeRequestRecording(uint16_t recordId)
{
    ByteWriter out;
    out.writeU16(recordId);
    return out.take();
}

bool decodeRequestRecording(ByteReader& in, uint16_t& recordId)
{
    return in.readU16(recordId);
}

std::vector<uint8_t> encodeRecordingData(const RecordingData& data)
{
    ByteWriter out;
    // The id comes first so the receiver knows which record the file belongs to before its bytes.
    out.writeU16(data.recordId);
    out.writeSizedBytes(data.file);
    return out.take();
}

bool decodeRecordingData(ByteReader& in, RecordingData& data)
{
    return in.readU16(data.recordId) && in.readSizedBytes(data.file);
}

std::vector<uint8_t> encodeGuestCredentials(const Credentials& credentials)
{
    ByteWriter out;
    out.writeSizedBytes(credentials.id);
    // Both are length-prefixed and written as given, so lengths survive unchanged.
    out.writeSizedBytes(credentials.secret);
    return out.take();
}

bool decodeGuestCredentials(ByteReader& in, Credentials& credentials)
{
    return in.readSizedBytes(credentials.id) && in.readSizedBytes(credentials.secret);
}

std::vector<uint8_t> encodeUploadRecording(std::span<const uint8_t> file)
{
    ByteWriter out;
    out.writeSizedBytes(file);
    return out.take();
}

bool decodeUploadRecording(ByteReader& in, std::vector<uint8_t>& file)
{
    return in.readSizedBytes(file);
}
