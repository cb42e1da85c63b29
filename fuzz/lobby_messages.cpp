/*
 * Runs the lobby message decoders over a chain of messages taken from one input, each message
 * being a type byte followed by whatever its decoder consumes. decode sends each type to one
 * decoder. Every decoder writes into a single Targets object that lasts for the whole input, so
 * later messages decode over fields that earlier ones filled. Decoder return values are never
 * checked, so a message that fails still leaves its unread bytes for the next type byte.
 */
#include <cstdint>

#include "ByteReader.h"
#include "LobbyMessages.h"

namespace {

// Decoded in place like the lobby client does: a second message lands on what the first
// one left, so resizing over old contents is exercised as well.
struct Targets {
    uint32_t version = 0;
    ConnectionResponse connectionResponse;
    AuthRequest authRequest;
    AuthResponse authResponse;
    LobbyState lobbyState;
    // Shared by MOVE_TO_GAME_ROOM and MOVE_TO_SLOT, so either decoder may write over what the
    // other left.
    int16_t index = 0;
    bool ready = false;
    CreateGameRequest createGame;
    uint64_t value = 0;
    RunningGameState runningGame;
    std::optional<RunningGameState> optionalRunningGame;
    // Filled by both the GAME_END and the UPLOAD_RECORDING decoders, so one may resize over the
    // other's contents.
    std::vector<uint8_t> bytes;
    uint32_t firstIndex = 0;
    std::vector<GameRecord> records;
    std::vector<PlayerInfo> names;
    std::string text;
    ServerError serverError;
    uint16_t recordId = 0;
    RecordingData recordingData;
    Credentials credentials;
};

// Reads one message body from in into the field of t that matches type. Nothing about the outcome
// is checked or returned.
void decode(uint8_t type, ByteReader& in, Targets& t)
{
    // The modulo folds any byte into 0 to 20, so the 21 cases below cover every folded code; for
    // example, 45 and 3 pick the same decoder.
    switch (static_cast<LobbyMessageType>(type % 21)) {
    case LobbyMessageType::VERSION:
        decodeVersion(in, t.version);
        break;
    case LobbyMessageType::CONNECTION_RESPONSE:
        decodeConnectionResponse(in, t.connectionResponse);
        break;
    case LobbyMessageType::AUTH_REQUEST:
        decodeAuthRequest(in, t.authRequest);
        break;
    case LobbyMessageType::AUTH_RESPONSE:
        decodeAuthResponse(in, t.authResponse);
        break;
    case LobbyMessageType::LOBBY_STATE:
        readLobbyState(in, t.lobbyState);
        break;
    case LobbyMessageType::MOVE_TO_GAME_ROOM:
        decodeMoveToGameRoom(in, t.index);
        break;
    case LobbyMessageType::SET_READY_STATE:
        decodeSetReadyState(in, t.ready);
        break;
    case LobbyMessageType::MOVE_TO_SLOT:
        decodeMoveToSlot(in, t.index);
        break;
    case LobbyMessageType::CREATE_GAME:
        decodeCreateGame(in, t.createGame);
        break;
    case LobbyMessageType::GAME_START:
        decodeGameStart(in, t.value);
        break;
    case LobbyMessageType::RUNNING_GAME_STATE:
        readRunningGameState(in, t.runningGame);
        break;
    case LobbyMessageType::GAME_END:
        decodeGameEnd(in, t.bytes);
        break;
    case LobbyMessageType::GAME_RESULTS:
        // GAME_RESULTS fills two fields at once: the index of the first record and the record
        // list.
        decodeGameResults(in, t.firstIndex, t.records);
        break;
    case LobbyMessageType::PLAYER_NAMES:
        decodePlayerNames(in, t.names);
        break;
    case LobbyMessageType::CHANGE_NAME:
        decodeChangeName(in, t.text);
        break;
    case LobbyMessageType::SERVER_ERROR:
        decodeServerError(in, t.serverError);
        break;
    // KEEP_ALIVE has no body; its code reaches the optional record decoder instead.
    case LobbyMessageType::KEEP_ALIVE:
        readOptionalRunningGameState(in, t.optionalRunningGame);
        break;
    case LobbyMessageType::REQUEST_RECORDING:
        decodeRequestRecording(in, t.recordId);
        break;
    case LobbyMessageType::RECORDING_DATA:
        decodeRecordingData(in, t.recordingData);
        break;
    case LobbyMessageType::GUEST_CREDENTIALS:
        decodeGuestCredentials(in, t.credentials);
        break;
    case LobbyMessageType::UPLOAD_RECORDING:
        decodeUploadRecording(in, t.bytes);
        break;
    }
}

}  // namespace

// The first byte picks the decoder (the message type), the rest is its body; whatever
// the body leaves unread is the next message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Targets targets;
    ByteReader in(data, size);
    uint8_t type = 0;
    // The reader is shared with the decoders, so the next type byte is read wherever the previous
    // decoder stopped.
    while (in.readU8(type))
        decode(type, in, targets);
    return 0;
}
