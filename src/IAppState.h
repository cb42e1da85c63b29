#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Credentials.h"

class GameRegistry;
class IRunningGame;
class LobbyClient;
class HighScoreStore;
class RatingTable;
class PlayerDirectory;
class SectionTimer;
struct TutorialProgress;
class Recording;
struct GameRecord;
struct LobbyState;
struct ServerErrorEntry;

// What the client is doing, as the user interface sees it.
enum AppMode : int32_t {
    Offline = 0,  // main menu, also while connecting and logging in
    Lobby = 1,    // logged in, in no room
    Room = 2,     // logged in, in a room
    OnlineGame = 3,
    OfflineGame = 4,  // a tutorial
    Replay = 5,
};

// The read-only view of the client's state that the user interface draws from. Operations
// that name a required state are only asked in that state.
class IAppState {
public:
    virtual ~IAppState() = default;
    virtual AppMode mode() = 0;
    virtual const GameRegistry& games() = 0;
    virtual const std::string& dataDirectory() = 0;
    virtual const TutorialProgress& tutorialProgress() = 0;
    virtual const std::vector<Recording>& recordings() = 0;
    virtual const std::vector<GameRecord>& recordingRecords() = 0;
    virtual LobbyClient& lobbyClient() = 0;                       // requires logged in
    virtual const LobbyState& lobbyState() = 0;                   // requires logged in
    virtual const HighScoreStore& glintmarchHighScores() = 0;     // requires logged in
    virtual const HighScoreStore& snarvelsHighScores() = 0;       // requires logged in
    virtual const RatingTable& glintmarchRatings() = 0;           // requires logged in
    virtual const RatingTable& skyvanesRatings() = 0;             // requires logged in
    virtual const RatingTable& snarvelsRatings() = 0;             // requires logged in
    virtual const PlayerDirectory& knownPlayers() = 0;            // requires logged in
    virtual const std::deque<ServerErrorEntry>& serverLog() = 0;  // requires logged in
    virtual uint16_t ownPlayerId() = 0;                           // requires logged in
    virtual IRunningGame* runningGame() = 0;                      // requires a game
    virtual uint16_t localPlayerIndex() = 0;                      // requires a session or a run
    virtual bool isLocalPlayerDisconnected() = 0;
    virtual const std::vector<std::string>& gamePlayerNames() = 0;
    virtual const std::vector<bool>& disconnectedPlayers() = 0;
    virtual const std::vector<uint16_t>& gameTeams() = 0;
    virtual int stalledFrames() = 0;
    virtual bool isOffline() = 0;
    virtual bool isLoggedIn() = 0;
    virtual bool isInRoom() = 0;
    virtual bool isRoomReady() = 0;
    virtual int roomMemberCount() = 0;
    virtual bool isInGame() = 0;
    virtual bool isServerGameRunning() = 0;
    virtual bool isOnlineGame() = 0;
    virtual bool isOfflineGame() = 0;
    virtual bool isGameOver() = 0;
    virtual bool isReplay() = 0;
    virtual bool hasRoom(int roomIndex) = 0;
    virtual uint32_t currentFrame() = 0;
    virtual bool evaluateCondition(const std::string& condition) = 0;
    virtual std::string runningGameName() = 0;
    virtual bool credentialsFileExists() = 0;
    virtual std::optional<Credentials> readCredentialsFile() = 0;
    virtual std::string resultText(std::string gameName, const std::vector<int64_t>& teamScore, bool teamGame,
                                   bool brief) = 0;
    // Requires logged in: the ids of the records the lobby client holds, in the server's
    // order. Ids are 16-bit and count on from the server's first one, wrapping after 65535.
    virtual std::vector<uint16_t> serverGameRecordIds() = 0;
    virtual const GameRecord& serverGameRecord(uint16_t id) = 0;     // requires logged in and a held id
    virtual std::pair<bool, bool> recordingStatus(uint16_t id) = 0;  // requires logged in
    virtual const SectionTimer& timings() = 0;
};
