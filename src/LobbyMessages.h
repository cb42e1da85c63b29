#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Credentials.h"
#include "GameRecord.h"
#include "LobbyRecords.h"
#include "LobbyState.h"

class ByteReader;

// The first byte of every lobby frame. VERSION and GAME_START have one body from the
// client and another from the server.
enum class LobbyMessageType : uint8_t {
    VERSION = 0,
    CONNECTION_RESPONSE = 1,
    AUTH_REQUEST = 2,
    AUTH_RESPONSE = 3,
    LOBBY_STATE = 4,
    MOVE_TO_GAME_ROOM = 5,
    SET_READY_STATE = 6,
    MOVE_TO_SLOT = 7,
    CREATE_GAME = 8,
    GAME_START = 9,
    RUNNING_GAME_STATE = 10,
    GAME_END = 11,
    GAME_RESULTS = 12,
    PLAYER_NAMES = 13,
    CHANGE_NAME = 14,
    SERVER_ERROR = 15,
    KEEP_ALIVE = 16,
    REQUEST_RECORDING = 17,
    RECORDING_DATA = 18,
    GUEST_CREDENTIALS = 19,
    UPLOAD_RECORDING = 20,
};

// The protocol name of a message type, "UNKNOWN" for a code outside the set.
const char* messageTypeName(uint8_t type);

// The uint64 length and then the bytes: the form of every bytes and string field.
void appendSizedBytes(std::span<const uint8_t> data, std::vector<uint8_t>& out);
void appendSizedBytes(std::string_view text, std::vector<uint8_t>& out);

// A whole lobby message: the type byte followed by the body.
std::vector<uint8_t> makeLobbyMessage(LobbyMessageType type, std::span<const uint8_t> body);

// The body encoders below return the body alone. The body decoders read a body (the
// bytes after the type byte), return false on a shortfall and ignore bytes left after
// the body. The handshake's messages, GAME_START, SERVER_ERROR and RECORDING_DATA are
// strict: false means the message is malformed. LOBBY_STATE, RUNNING_GAME_STATE,
// GAME_RESULTS and PLAYER_NAMES are lenient: their targets keep what was decoded
// before a shortfall, for the receiver to apply.

// VERSION, both directions: the uint32 version.
constexpr uint32_t lobbyClientVersion = 1008;
std::vector<uint8_t> encodeVersion(uint32_t version);
bool decodeVersion(ByteReader& in, uint32_t& version);

// CONNECTION_RESPONSE: accepted, and the login nonce when accepted.
struct ConnectionResponse {
    bool accepted = false;
    std::vector<uint8_t> nonce;

    bool operator==(const ConnectionResponse&) const = default;
};
std::vector<uint8_t> encodeConnectionResponse(const ConnectionResponse& response);
bool decodeConnectionResponse(ByteReader& in, ConnectionResponse& response);

// AUTH_REQUEST: the account id and the salted login hash; an empty id is a guest login,
// which carries no hash.
struct AuthRequest {
    PlayerId id;
    uint64_t loginHash = 0;

    bool operator==(const AuthRequest&) const = default;
};
std::vector<uint8_t> encodeAuthRequest(const AuthRequest& request);
bool decodeAuthRequest(ByteReader& in, AuthRequest& request);

// AUTH_RESPONSE: refused with a reason, or accepted with the own player number after two
// values the client does not interpret.
struct AuthResponse {
    bool ok = false;
    std::string reason;
    uint16_t uninterpreted1 = 0;
    uint16_t uninterpreted2 = 0;
    uint16_t ownPlayer = 0;

    bool operator==(const AuthResponse&) const = default;
};
std::vector<uint8_t> encodeAuthResponse(const AuthResponse& response);
bool decodeAuthResponse(ByteReader& in, AuthResponse& response);

// LOBBY_STATE: the player list, then the room list, decoded in place into the lobby
// state; the room list is read only after the whole player list decoded. A list longer
// than maxLobbyListEntries is refused.
constexpr uint64_t maxLobbyListEntries = 65536;
std::vector<uint8_t> encodeLobbyState(const LobbyState& state);
bool readLobbyState(ByteReader& in, LobbyState& state);

// MOVE_TO_GAME_ROOM: the room index, -1 to leave the current room.
std::vector<uint8_t> encodeMoveToGameRoom(int16_t room);
bool decodeMoveToGameRoom(ByteReader& in, int16_t& room);

// SET_READY_STATE.
std::vector<uint8_t> encodeSetReadyState(bool ready);
bool decodeSetReadyState(ByteReader& in, bool& ready);

// MOVE_TO_SLOT: the requested map slot, -1 for automatic assignment.
std::vector<uint8_t> encodeMoveToSlot(int16_t slot);
bool decodeMoveToSlot(ByteReader& in, int16_t& slot);

// CREATE_GAME.
struct CreateGameRequest {
    std::string description;
    std::vector<uint8_t> gameConfig;  // encoded GameConfig
    uint16_t minPlayers = 0;
    uint16_t maxPlayers = 0;
    bool allowRepeatedPlayerIds = false;
    bool allowGuests = false;

    bool operator==(const CreateGameRequest&) const = default;
};
std::vector<uint8_t> encodeCreateGame(const CreateGameRequest& request);
bool decodeCreateGame(ByteReader& in, CreateGameRequest& request);

// GAME_START, both directions with the same form: the own room's startStamp from the
// client, the game authentication token from the server.
std::vector<uint8_t> encodeGameStart(uint64_t value);
bool decodeGameStart(ByteReader& in, uint64_t& value);

// RUNNING_GAME_STATE: the RunningGameState of the own room's game; decode it with
// readRunningGameState into a fresh record.
std::vector<uint8_t> encodeRunningGameState(const RunningGameState& state);

// GAME_END: the GameResult blob, empty when the client has no result.
std::vector<uint8_t> encodeGameEnd(std::span<const uint8_t> result);
bool decodeGameEnd(ByteReader& in, std::vector<uint8_t>& result);

// GAME_RESULTS: the id of the first record, then the records. The record list is
// decoded in place. With fewer than 4 bytes firstIndex keeps its value and the whole
// body is read as the record list.
std::vector<uint8_t> encodeGameResults(uint32_t firstIndex, const std::vector<GameRecord>& records);
bool readGameRecords(ByteReader& in, std::vector<GameRecord>& records);
bool decodeGameResults(ByteReader& in, uint32_t& firstIndex, std::vector<GameRecord>& records);
// Record ids are 16-bit: the record at position i has the id firstIndex + i, wrapping.
uint16_t gameRecordId(uint32_t firstIndex, size_t position);
// The record with that id, nullptr when the list holds none.
const GameRecord* gameRecordWithId(const std::vector<GameRecord>& records, uint32_t firstIndex, uint16_t id);

// PLAYER_NAMES: a fresh list; with fewer than 8 bytes or a count that the bytes after it
// cannot hold (17 bytes per entry at least) the list is empty, otherwise it has count
// entries filled in order up to the first field that runs short.
std::vector<uint8_t> encodePlayerNames(const std::vector<PlayerInfo>& entries);
bool decodePlayerNames(ByteReader& in, std::vector<PlayerInfo>& entries);

// CHANGE_NAME: the new display name.
std::vector<uint8_t> encodeChangeName(std::string_view name);
bool decodeChangeName(ByteReader& in, std::string& name);

// SERVER_ERROR.
struct ServerError {
    bool fatal = false;
    std::string text;

    bool operator==(const ServerError&) const = default;
};
std::vector<uint8_t> encodeServerError(const ServerError& error);
bool decodeServerError(ByteReader& in, ServerError& error);

// KEEP_ALIVE has an empty body.

// REQUEST_RECORDING: the game record id.
std::vector<uint8_t> encodeRequestRecording(uint16_t recordId);
bool decodeRequestRecording(ByteReader& in, uint16_t& recordId);

// RECORDING_DATA: the game record id and the recording file's bytes.
struct RecordingData {
    uint16_t recordId = 0;
    std::vector<uint8_t> file;

    bool operator==(const RecordingData&) const = default;
};
std::vector<uint8_t> encodeRecordingData(const RecordingData& data);
bool decodeRecordingData(ByteReader& in, RecordingData& data);

// GUEST_CREDENTIALS: id and secret as the server made them, lengths unchanged.
std::vector<uint8_t> encodeGuestCredentials(const Credentials& credentials);
bool decodeGuestCredentials(ByteReader& in, Credentials& credentials);

// UPLOAD_RECORDING: the recording file's bytes.
std::vector<uint8_t> encodeUploadRecording(std::span<const uint8_t> file);
bool decodeUploadRecording(ByteReader& in, std::vector<uint8_t>& file);
