/*
 * Answers every IAppState query by reading the shared AppState on each call, so the answers always
 * follow the current state. mode() is derived from whether an offline run exists, then whether a
 * lobby session is online, then whether a game runs, then the own player's room field. Accessors
 * for lobby data go through requireLoggedIn and accessors for the offline run go through
 * requireOfflineRun, and both stop the program when their part of the state is absent. Game
 * accessors prefer the online session and fall back to the offline run.
 */
#include "AppStateInterface.h"

#include <algorithm>
#include <filesystem>

#include "AppState.h"
#include "AssertCondition.h"
#include "CredentialsFile.h"
#include "IGame.h"
#include "LobbyMessages.h"

namespace {

// A one-player name list and flag list with static lifetime, so the offline branches can return
// references that never dangle.
const std::vector<std::string> offlinePlayerNames{"Player"};
const std::vector<bool> offlineDisconnected{false};

}  // namespace

OnlineSession& AppStateInterface::requireLoggedIn()
{
    // A failed check traps at once rather than returning, so callers of the lobby accessors must
    // check isLoggedIn() or mode() first.
    BV_ASSERT_TEXT("isLoggedIn()", isLoggedIn());
    return *state_->lobbySession->online;
}

OfflineRun& AppStateInterface::requireOfflineRun()
{
    BV_ASSERT_TEXT("state_->offlineRun", state_->offlineRun != nullptr);
    return *state_->offlineRun;
}

OnlineSession* AppStateInterface::online()
{
    // Null both when there is no lobby session and when the session has no online part, which is
    // how isLoggedIn() decides.
    return state_->lobbySession ? state_->lobbySession->online.get() : nullptr;
}

int AppStateInterface::currentRoomIndex()
{
    OnlineSession* session = online();
    if (!session)
        return -1;
    const LobbyClient& lobby = *session->lobbyClient;
    // The own player's record can be absent from the lobby state, which also yields -1.
    const std::optional<PlayerRecord>& own = lobby.lobbyState().player(lobby.ownPlayer());
    return own ? own->room : -1;
}

const RoomRecord* AppStateInterface::currentRoom()
{
    int index = currentRoomIndex();
    if (index < 0)
        return nullptr;
    // The index is known to be non-negative here. The pointer refers into the lobby state, so it
    // stays valid only while that entry is left unchanged.
    const std::optional<RoomRecord>& room = online()->lobbyClient->lobbyState().room(static_cast<uint16_t>(index));
    return room ? &*room : nullptr;
}

// The order of checks decides ties: an offline run wins even if a session is online. For example,
// no run, a session with no running game and own room 3 gives Room, while the same with room -1
// gives Lobby.
AppMode AppStateInterface::mode()
{
    if (state_->offlineRun)
        return state_->offlineRun->replayCheck ? Replay : OfflineGame;
    OnlineSession* session = online();
    if (!session)
        return Offline;
    if (session->runningGame)
        return OnlineGame;
    return currentRoomIndex() == -1 ? Lobby : Room;
}

const GameRegistry& AppStateInterface::games()
{
    return state_->games;
}

const std::string& AppStateInterface::dataDirectory()
{
    return state_->dataDirectory;
}

const TutorialProgress& AppStateInterface::tutorialProgress()
{
    return state_->progress;
}

const std::vector<Recording>& AppStateInterface::recordings()
{
    return state_->recordings;
}

const std::vector<GameRecord>& AppStateInterface::recordingRecords()
{
    return state_->recordingRecords;
}

LobbyClient& AppStateInterface::lobbyClient()
{
    return *requireLoggedIn().lobbyClient;
}

const LobbyState& AppStateInterface::lobbyState()
{
    return requireLoggedIn().lobbyClient->lobbyState();
}

const HighScoreStore& AppStateInterface::glintmarchHighScores()
{
    return requireLoggedIn().glintmarchHighScores;
}

const HighScoreStore& AppStateInterface::snarvelsHighScores()
{
    return requireLoggedIn().snarvelsHighScores;
}

const RatingTable& AppStateInterface::glintmarchRatings()
{
    return requireLoggedIn().glintmarchRatings;
}

const RatingTable& AppStateInterface::skyvanesRatings()
{
    return requireLoggedIn().skyvanesRatings;
}

const RatingTable& AppStateInterface::snarvelsRatings()
{
    return requireLoggedIn().snarvelsRatings;
}

const PlayerDirectory& AppStateInterface::knownPlayers()
{
    return requireLoggedIn().lobbyClient->players();
}

const std::deque<ServerErrorEntry>& AppStateInterface::serverLog()
{
    return requireLoggedIn().lobbyClient->serverErrors();
}

uint16_t AppStateInterface::ownPlayerId()
{
    return requireLoggedIn().lobbyClient->ownPlayer();
}

// With an online session its running game is returned even when it is null, and the offline run is
// never consulted. Without a session an offline run must exist.
IRunningGame* AppStateInterface::runningGame()
{
    if (OnlineSession* session = online())
        return session->runningGame.get();
    return requireOfflineRun().game.get();
}

uint16_t AppStateInterface::localPlayerIndex()
{
    if (OnlineSession* session = online())
        return session->localIndex;
    return requireOfflineRun().localIndex;
}

// Offline play never counts as disconnected. A local index beyond the flag list counts as
// connected.
bool AppStateInterface::isLocalPlayerDisconnected()
{
    if (state_->offlineRun)
        return false;
    OnlineSession& session = requireLoggedIn();
    // Held by value, so the bounds check and the lookup see the same flags.
    std::vector<bool> flags = session.lobbyClient->runningGameDisconnected();
    return session.localIndex < flags.size() && flags[session.localIndex];
}

const std::vector<std::string>& AppStateInterface::gamePlayerNames()
{
    if (OnlineSession* session = online())
        return session->playerNames;
    return offlinePlayerNames;
}

const std::vector<bool>& AppStateInterface::disconnectedPlayers()
{
    if (state_->offlineRun)
        return offlineDisconnected;
    // The flags arrive by value and are kept in disconnected_ so that the returned reference stays
    // valid, until the next call overwrites it.
    disconnected_ = requireLoggedIn().lobbyClient->runningGameDisconnected();
    return disconnected_;
}

const std::vector<uint16_t>& AppStateInterface::gameTeams()
{
    if (OnlineSession* session = online())
        return session->participantSlots;
    return requireOfflineRun().playerSlots;
}

int AppStateInterface::stalledFrames()
{
    if (OnlineSession* session = online())
        return session->stalledFrames;
    return requireOfflineRun().stalledFrames;
}

bool AppStateInterface::isOffline()
{
    return mode() == Offline;
}

bool AppStateInterface::isLoggedIn()
{
    return online() != nullptr;
}

bool AppStateInterface::isInRoom()
{
    return mode() == Room;
}

// std::all_of is true on an empty range, so a room with no ready entries counts as ready.
bool AppStateInterface::isRoomReady()
{
    if (mode() != Room)
        return false;
    const RoomRecord* room = currentRoom();
    if (!room)
        return false;
    return std::all_of(room->ready.begin(), room->ready.end(), [](bool ready) { return ready; });
}

int AppStateInterface::roomMemberCount()
{
    if (mode() != Room)
        return 0;
    const RoomRecord* room = currentRoom();
    return room ? static_cast<int>(room->members.size()) : 0;
}

bool AppStateInterface::isInGame()
{
    AppMode m = mode();
    return m == OnlineGame || m == OfflineGame || m == Replay;
}

bool AppStateInterface::isServerGameRunning()
{
    OnlineSession* session = online();
    // A running server game is marked by the lobby client holding a snapshot, independent of
    // whether a local game object exists.
    return session && session->lobbyClient->snapshot().has_value();
}

bool AppStateInterface::isOnlineGame()
{
    return mode() == OnlineGame;
}

bool AppStateInterface::isOfflineGame()
{
    return mode() == OfflineGame;
}

bool AppStateInterface::isGameOver()
{
    // The short-circuit means runningGame() is asked only in one of the three game modes.
    return isInGame() && runningGame()->isFinishedAfterDelay();
}

bool AppStateInterface::isReplay()
{
    return mode() == Replay;
}

bool AppStateInterface::hasRoom(int roomIndex)
{
    OnlineSession* session = online();
    if (!session || roomIndex < 0)
        return false;
    const LobbyState& lobby = session->lobbyClient->lobbyState();
    // The index must fall inside the room list and the slot there must hold a room. Negative
    // indices were refused above, before the unsigned cast.
    return static_cast<size_t>(roomIndex) < lobby.rooms.size() && lobby.rooms[static_cast<size_t>(roomIndex)];
}

uint32_t AppStateInterface::currentFrame()
{
    return isInGame() ? runningGame()->currentFrame() : 0;
}

bool AppStateInterface::evaluateCondition(const std::string& condition)
{
    return isInGame() && runningGame()->evaluateCondition(condition);
}

std::string AppStateInterface::runningGameName()
{
    // Unlike the checks above, this does not test for a game first: it expects runningGame() to
    // return a game.
    return runningGame()->game()->name();
}

bool AppStateInterface::credentialsFileExists()
{
    std::filesystem::path path = credentialsFilePath(state_->dataDirectory);
    std::error_code error;
    // The error_code overload is used so a failure to check can be told apart from absence, and it
    // is turned into an exception instead of reading as false.
    bool exists = std::filesystem::exists(path, error);
    if (error)
        throw std::filesystem::filesystem_error("exists", path, error);
    return exists;
}

std::optional<Credentials> AppStateInterface::readCredentialsFile()
{
    try {
        // std::filesystem::filesystem_error derives from std::runtime_error, so file errors as
        // well as format errors yield nullopt. Other exception types propagate.
        return ::readCredentialsFile(credentialsFilePath(state_->dataDirectory));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

std::string AppStateInterface::resultText(std::string gameName, const std::vector<int64_t>& teamScore, bool teamGame,
                                          bool brief)
{
    return state_->games.lookup(gameName)->scoreText(teamScore, teamGame, brief);
}

std::vector<uint16_t> AppStateInterface::serverGameRecordIds()
{
    const LobbyClient& lobby = *requireLoggedIn().lobbyClient;
    std::vector<uint16_t> ids;
    ids.reserve(lobby.records().size());
    for (size_t i = 0; i < lobby.records().size(); ++i)
        ids.push_back(gameRecordId(lobby.firstResultIndex(), i));
    return ids;
}

const GameRecord& AppStateInterface::serverGameRecord(uint16_t id)
{
    const GameRecord* record = requireLoggedIn().lobbyClient->record(id);
    // An id the lobby client does not know is treated as an internal fault, not as missing data.
    BV_ASSERT_TEXT("serverGameRecord id", record != nullptr);
    return *record;
}

std::pair<bool, bool> AppStateInterface::recordingStatus(uint16_t id)
{
    RecordingStatus status = requireLoggedIn().lobbyClient->recordingStatus(id);
    // The first value is downloaded, the second is requested.
    return {status.downloaded, status.requested};
}
