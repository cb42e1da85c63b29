/*
 * Keeps the client's view of the lobby and speaks to the lobby server over a reliable channel.
 * processMessages is called repeatedly: while the channel connects it only polls; once connected,
 * each message is routed by its first byte to a handler that updates the lobby state, the
 * running-game snapshot, the game records, player names, non-fatal server errors or saved
 * recordings, and appends newly completed result ids for the caller. Requests are encoded and sent
 * through sendMessage, which throws on failure and stamps the last send time that
 * sendKeepAliveIfIdle checks. Recordings reach disk only when requested, in the data directory's
 * recordings folder, which the constructor creates.
 */
#include "LobbyClient.h"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "ByteReader.h"
#include "IReliableChannel.h"
#include "RecordingFiles.h"

namespace {

// The channel state during which processMessages only polls to finish connecting instead of
// reading.
constexpr int connecting = 1;

}  // namespace

LobbyClient::LobbyClient(std::shared_ptr<IReliableChannel> channel, uint16_t ownPlayer, std::string dataDir,
                         IClock& clock)
    : channel_(std::move(channel)), ownPlayer_(ownPlayer), clock_(clock), lastSend_(clock.now()),
      dataDir_(std::move(dataDir))
{
    std::error_code error;
    // An existing directory is not an error; any other failure throws from the constructor.
    std::filesystem::create_directories(std::filesystem::path(dataDir_) / "recordings", error);
    if (error)
        throw std::runtime_error("LobbyClient constructor: failed to create directory: " + error.message());
}

void LobbyClient::processMessages(std::vector<uint16_t>& newResults)
{
    if (channel_->connectionState() == connecting) {
        channel_->pollConnect();
        // Nothing is read in this call while connecting.
        return;
    }
    // Any other state that is not connected throws, ending the lobby session for the caller.
    if (!channel_->isConnected())
        throw std::runtime_error("Disconnected from lobby server");
    // newResults is only appended to, across every message read in this call.
    channel_->receive(
        [this, &newResults](const uint8_t* data, size_t length) { handleMessage(data, length, newResults); }, false);
}

void LobbyClient::handleMessage(const uint8_t* data, size_t length, std::vector<uint16_t>& newResults)
{
    // The first byte is the type and the rest the body; an empty message has no type and throws.
    if (length == 0)
        throw std::runtime_error("Invalid message from server: too small");
    const uint8_t* body = data + 1;
    const size_t bodyLength = length - 1;
    switch (static_cast<LobbyMessageType>(data[0])) {
    case LobbyMessageType::LOBBY_STATE:
        handleLobbyState(body, bodyLength);
        return;
    case LobbyMessageType::GAME_START:
        handleGameStart(body, bodyLength);
        return;
    case LobbyMessageType::RUNNING_GAME_STATE:
        handleRunningGameState(body, bodyLength);
        return;
    case LobbyMessageType::GAME_RESULTS:
        handleGameResults(body, bodyLength, newResults);
        return;
    case LobbyMessageType::PLAYER_NAMES:
        handlePlayerNames(body, bodyLength);
        return;
    case LobbyMessageType::SERVER_ERROR:
        handleServerError(body, bodyLength);
        return;
    case LobbyMessageType::RECORDING_DATA:
        handleRecordingData(body, bodyLength);
        return;
    default:
        throw std::runtime_error("Unknown message type from server: " + std::to_string(data[0]));
    }
}

// Lenient: what decoded before a shortfall is kept. The snapshot goes in every case; its
// RUNNING_GAME_STATE may follow in a later read, so whether a game still runs is
// ownRoomShowsRunningGame's to tell.
void LobbyClient::handleLobbyState(const uint8_t* body, size_t length)
{
    ByteReader in(body, length);
    readLobbyState(in, lobbyState_);
    snapshot_.reset();
}

void LobbyClient::handleGameStart(const uint8_t* body, size_t length)
{
    ByteReader in(body, length);
    uint64_t token = 0;
    // An undecodable start throws; the token is kept in gameAuthToken_.
    if (!decodeGameStart(in, token))
        throw std::runtime_error("Invalid game start message");
    gameAuthToken_ = token;
    // The token admits to the game server; logs are shared, so its value stays out.
    std::cout << "Game started! Auth token: (hidden)" << std::endl;
}

// Lenient past the participants: disconnected flags that run short count as connected.
// A state short of its participants would start a game with the wrong players, and
// without an own room there is no game to attach it to; either way it is ignored.
void LobbyClient::handleRunningGameState(const uint8_t* body, size_t length)
{
    ByteReader in(body, length);
    RunningGameState state;
    // Port offset, started flag and participants are required; a short read drops the whole state
    // silently.
    if (!readOptionalU16(in, state.serverPortOffset) || !in.readBool(state.started) ||
        !readU16Vector(in, state.participants))
        return;
    readBoolVector(in, state.disconnected);

    RoomRecord* room = ownRoom();
    if (!room)
        return;
    room->runningGame = state;
    uint16_t position = 0;
    // The return value is ignored, so position stays 0 when the own player is not found in a game.
    lobbyState_.isConnectedInGame(ownPlayer_, position);
    // Members, slot and configuration are copied from the room as they are when the state arrives.
    snapshot_ = RunningGameSnapshot{state.serverPortOffset, room->members, room->assignedSlot, position};
    runningGameConfig_ = room->gameConfig;
}

// The flags follow record ids, not positions, so a server that moves its window of
// records neither reports a game twice nor hides one.
void LobbyClient::handleGameResults(const uint8_t* body, size_t length, std::vector<uint16_t>& newResults)
{
    ByteReader in(body, length);
    // Replaces the record window and its first index, then maps each position to its id; each
    // completed id is reported once for the client's lifetime.
    decodeGameResults(in, firstResultIndex_, records_);
    for (size_t i = 0; i < records_.size(); ++i) {
        const uint16_t id = gameRecordId(firstResultIndex_, i);
        if (records_[i].completed && !completedSeen_[id]) {
            completedSeen_[id] = true;
            newResults.push_back(id);
        }
    }
}

void LobbyClient::handlePlayerNames(const uint8_t* body, size_t length)
{
    ByteReader in(body, length);
    std::vector<PlayerInfo> entries;
    decodePlayerNames(in, entries);
    players_.update(entries);
}

void LobbyClient::handleServerError(const uint8_t* body, size_t length)
{
    ByteReader in(body, length);
    ServerError error;
    if (!decodeServerError(in, error))
        throw std::runtime_error("Failed to parse SERVER_ERROR message");
    // Fatal errors throw; others are queued with their arrival tick, not yet shown, and the oldest
    // are dropped beyond maxServerErrors.
    if (error.fatal)
        throw std::runtime_error("Error received from server: " + error.text);
    serverErrors_.push_back({std::move(error.text), clock_.systemTicks(), false});
    while (serverErrors_.size() > maxServerErrors)
        serverErrors_.pop_front();
}

// The file name is built from the 16-bit id alone, so the server cannot choose where
// the file goes; and only recordings the player asked for, up to a size cap, reach the
// disk, so a server cannot fill it or overwrite recordings unasked.
void LobbyClient::handleRecordingData(const uint8_t* body, size_t length)
{
    ByteReader in(body, length);
    uint16_t id = 0;
    uint64_t size = 0;
    // The declared size must fit in what remains, so the span below stays inside the body.
    if (!in.readU16(id) || !in.readU64(size) || size > in.remaining())
        throw std::runtime_error("Failed to parse RECORDING_DATA message");
    if (!requestedRecordings_.contains(id))
        return;
    if (size > maxRecordingBytes) {
        // Forgotten, so the player may ask again rather than wait for it forever.
        requestedRecordings_.erase(id);
        return;
    }
    // The data starts at the reader's cursor, right after the id and size.
    const std::filesystem::path path =
        writeRecordingFile(dataDir_, id, std::span<const uint8_t>(in.cursor(), static_cast<size_t>(size)));
    // Marked downloaded and no longer pending, so a repeat of the same data is ignored.
    downloadedRecordings_.insert(id);
    requestedRecordings_.erase(id);
    std::cout << "Saved recording " << id << " (" << size << " bytes) to " << path.string() << std::endl;
}

void LobbyClient::rescanRecordings()
{
    // Rebuilt from disk, so files removed outside the client are forgotten.
    downloadedRecordings_.clear();
    static constexpr std::string_view prefix = "recording";
    static constexpr std::string_view suffix = ".bin";
    for (const std::filesystem::path& file : listRecordingFiles(dataDir_)) {
        const std::string name = file.filename().string();
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size() - suffix.size();
        uint16_t number = 0;
        // Record ids are 16-bit: a larger number names no recording of ours and is skipped.
        if (std::from_chars(first, last, number).ec == std::errc())
            downloadedRecordings_.insert(number);
    }
}

void LobbyClient::sendKeepAliveIfIdle()
{
    const auto idle = std::chrono::duration_cast<std::chrono::nanoseconds>(clock_.now() - lastSend_);
    // Idle time in seconds against keepAliveSeconds; any successful send restarts it.
    if (static_cast<double>(idle.count()) / 1e9 >= keepAliveSeconds)
        sendMessage(LobbyMessageType::KEEP_ALIVE, {});
}

void LobbyClient::sendMessage(LobbyMessageType type, std::span<const uint8_t> body)
{
    const std::vector<uint8_t> message = makeLobbyMessage(type, body);
    const char* name = messageTypeName(static_cast<uint8_t>(type));
    // lastSend_ moves only after a successful send; keep-alives are not logged to keep the log
    // readable.
    if (!channel_->send(message.data(), message.size()))
        throw std::runtime_error(std::string("Failed to send ") + name + " message");
    lastSend_ = clock_.now();
    if (type != LobbyMessageType::KEEP_ALIVE)
        std::cout << "Sent " << name << " message" << std::endl;
}

void LobbyClient::joinRoom(uint16_t room)
{
    sendMessage(LobbyMessageType::MOVE_TO_GAME_ROOM, encodeMoveToGameRoom(static_cast<int16_t>(room)));
}

void LobbyClient::leaveRoom()
{
    // -1 is the room value for none, as ownRoom reads a negative room.
    sendMessage(LobbyMessageType::MOVE_TO_GAME_ROOM, encodeMoveToGameRoom(-1));
}

void LobbyClient::moveToSlot(int16_t slot)
{
    sendMessage(LobbyMessageType::MOVE_TO_SLOT, encodeMoveToSlot(slot));
}

void LobbyClient::setReady(bool ready)
{
    sendMessage(LobbyMessageType::SET_READY_STATE, encodeSetReadyState(ready));
}

void LobbyClient::createGame(const std::string& description, std::span<const uint8_t> gameConfig, uint16_t minPlayers,
                             uint16_t maxPlayers, bool allowRepeatedPlayerIds, bool allowGuests)
{
    CreateGameRequest request{description,
                              std::vector<uint8_t>(gameConfig.begin(), gameConfig.end()),
                              minPlayers,
                              maxPlayers,
                              allowRepeatedPlayerIds,
                              allowGuests};
    sendMessage(LobbyMessageType::CREATE_GAME, encodeCreateGame(request));
}

void LobbyClient::startGame()
{
    const RoomRecord* room = ownRoom();
    // Without an own room nothing is sent; the room's start stamp goes with the request.
    if (!room)
        return;
    sendMessage(LobbyMessageType::GAME_START, encodeGameStart(room->startStamp));
}

void LobbyClient::reportGameEnd(const std::optional<GameResult>& result)
{
    // No result sends an empty blob.
    const std::vector<uint8_t> blob = result ? encodeGameResult(*result) : std::vector<uint8_t>{};
    sendMessage(LobbyMessageType::GAME_END, encodeGameEnd(blob));
}

void LobbyClient::changeName(const std::string& name)
{
    sendMessage(LobbyMessageType::CHANGE_NAME, encodeChangeName(name));
}

void LobbyClient::requestRecording(uint16_t id)
{
    // Recorded before sending, so the reply passes handleRecordingData's check.
    requestedRecordings_.insert(id);
    sendMessage(LobbyMessageType::REQUEST_RECORDING, encodeRequestRecording(id));
}

void LobbyClient::uploadRecording(std::span<const uint8_t> file)
{
    sendMessage(LobbyMessageType::UPLOAD_RECORDING, encodeUploadRecording(file));
}

RecordingStatus LobbyClient::recordingStatus(uint16_t id) const
{
    // Downloaded first, requested second.
    return {downloadedRecordings_.count(id) != 0, requestedRecordings_.count(id) != 0};
}

const RoomRecord* LobbyClient::ownRoom() const
{
    const std::optional<PlayerRecord>& player = lobbyState_.player(ownPlayer_);
    // A negative room means the player is in none.
    if (!player || player->room < 0)
        return nullptr;
    const std::optional<RoomRecord>& room = lobbyState_.room(static_cast<uint16_t>(player->room));
    return room ? &*room : nullptr;
}

RoomRecord* LobbyClient::ownRoom()
{
    // The non-const form reuses the const lookup; the cast is sound because this object is not
    // const.
    return const_cast<RoomRecord*>(std::as_const(*this).ownRoom());
}

bool LobbyClient::ownRoomShowsRunningGame() const
{
    return ownRunningGame() != nullptr;
}

const GameRecord* LobbyClient::record(uint16_t id) const
{
    return gameRecordWithId(records_, firstResultIndex_, id);
}

const RunningGameState* LobbyClient::ownRunningGame() const
{
    const RoomRecord* room = ownRoom();
    return room && room->runningGame ? &*room->runningGame : nullptr;
}

// A participant without a disconnected flag counts as still connected.
bool LobbyClient::allOthersDisconnected() const
{
    const RunningGameState* game = ownRunningGame();
    // With no running game there are no others, so the answer is true.
    if (!game)
        return true;
    // Example: participants 3, 5, 7 with own player 5 and flags [true]: 3 is disconnected, 5 is
    // skipped, and 7 has no flag, so the result is false.
    for (size_t i = 0; i < game->participants.size(); ++i) {
        if (game->participants[i] == ownPlayer_)
            continue;
        if (i >= game->disconnected.size() || !game->disconnected[i])
            return false;
    }
    return true;
}

std::vector<bool> LobbyClient::runningGameDisconnected() const
{
    const RunningGameState* game = ownRunningGame();
    return game ? game->disconnected : std::vector<bool>{};
}

bool LobbyClient::runningGameStarted() const
{
    const RunningGameState* game = ownRunningGame();
    return game && game->started;
}

void LobbyClient::markServerErrorsShown()
{
    // Entries stay queued after being marked; only new ones push them out.
    for (ServerErrorEntry& entry : serverErrors_)
        entry.shown = true;
}
