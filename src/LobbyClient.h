#pragma once

#include <bitset>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Clock.h"
#include "GameRecord.h"
#include "GameResult.h"
#include "LobbyMessages.h"
#include "LobbyState.h"
#include "PlayerDirectory.h"

class IReliableChannel;

struct RecordingStatus {
    bool downloaded = false;
    bool requested = false;

    bool operator==(const RecordingStatus&) const = default;
};

// The logged-in connection to the lobby server. processMessages folds every arrived
// message into the lobby model; the requests each send one message. Errors are runtime
// errors that end the online connection.
class LobbyClient {
public:
    static constexpr double keepAliveSeconds = 5.0;
    static constexpr size_t maxServerErrors = 50;
    // Only a requested recording of at most this size is written; a larger one is no
    // longer requested.
    static constexpr uint64_t maxRecordingBytes = uint64_t{64} << 20;

    // Creates dataDir/recordings when missing.
    LobbyClient(std::shared_ptr<IReliableChannel> channel, uint16_t ownPlayer, std::string dataDir,
                IClock& clock = SteadyClock::instance());

    // Handles every complete message that has arrived; appends the ids of game records
    // that became completed in this call.
    void processMessages(std::vector<uint16_t>& newResults);
    // KEEP_ALIVE once keepAliveSeconds have passed without anything sent.
    void sendKeepAliveIfIdle();
    // Rebuilds the set of downloaded recordings from the files in dataDir/recordings.
    void rescanRecordings();

    void joinRoom(uint16_t room);
    void leaveRoom();
    void moveToSlot(int16_t slot);
    void setReady(bool ready);
    void createGame(const std::string& description, std::span<const uint8_t> gameConfig, uint16_t minPlayers,
                    uint16_t maxPlayers, bool allowRepeatedPlayerIds, bool allowGuests);
    // Sends the own room's start stamp; without an own room in the lobby state there is
    // nothing to start and nothing is sent.
    void startGame();
    void reportGameEnd(const std::optional<GameResult>& result);
    void changeName(const std::string& name);
    void requestRecording(uint16_t id);
    void uploadRecording(std::span<const uint8_t> file);
    void sendMessage(LobbyMessageType type, std::span<const uint8_t> body);

    RecordingStatus recordingStatus(uint16_t id) const;
    // The own room in the latest lobby state holds a running game. Unlike the snapshot,
    // which every LOBBY_STATE clears until its RUNNING_GAME_STATE follows, this stays true
    // while the server runs the game, so it tells when a game in play is over.
    bool ownRoomShowsRunningGame() const;
    // The record with this id, nullptr when the records hold none.
    const GameRecord* record(uint16_t id) const;
    // The queries on the own room's running game answer as for a game without
    // participants when the lobby state shows no such game.
    bool allOthersDisconnected() const;
    std::vector<bool> runningGameDisconnected() const;
    bool runningGameStarted() const;
    const std::vector<uint8_t>& runningGameConfig() const { return runningGameConfig_; }
    void markServerErrorsShown();

    const LobbyState& lobbyState() const { return lobbyState_; }
    uint32_t firstResultIndex() const { return firstResultIndex_; }
    const std::vector<GameRecord>& records() const { return records_; }
    const PlayerDirectory& players() const { return players_; }
    uint16_t ownPlayer() const { return ownPlayer_; }
    uint64_t gameAuthToken() const { return gameAuthToken_; }
    const std::optional<RunningGameSnapshot>& snapshot() const { return snapshot_; }
    const std::deque<ServerErrorEntry>& serverErrors() const { return serverErrors_; }

private:
    void handleMessage(const uint8_t* data, size_t length, std::vector<uint16_t>& newResults);
    void handleLobbyState(const uint8_t* body, size_t length);
    void handleGameStart(const uint8_t* body, size_t length);
    void handleRunningGameState(const uint8_t* body, size_t length);
    void handleGameResults(const uint8_t* body, size_t length, std::vector<uint16_t>& newResults);
    void handlePlayerNames(const uint8_t* body, size_t length);
    void handleServerError(const uint8_t* body, size_t length);
    void handleRecordingData(const uint8_t* body, size_t length);
    RoomRecord* ownRoom();
    const RoomRecord* ownRoom() const;
    const RunningGameState* ownRunningGame() const;

    std::shared_ptr<IReliableChannel> channel_;
    LobbyState lobbyState_;
    uint32_t firstResultIndex_ = 0;
    std::vector<GameRecord> records_;
    std::bitset<65536> completedSeen_;  // by record id: reported as newly completed
    PlayerDirectory players_;
    uint16_t ownPlayer_;
    uint64_t gameAuthToken_ = 0;
    std::optional<RunningGameSnapshot> snapshot_;
    std::vector<uint8_t> runningGameConfig_;
    IClock& clock_;
    std::chrono::steady_clock::time_point lastSend_;
    std::deque<ServerErrorEntry> serverErrors_;
    std::set<uint16_t> downloadedRecordings_;
    std::set<uint16_t> requestedRecordings_;
    std::string dataDir_;
};
