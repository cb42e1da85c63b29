/*
 * Declares AppStateInterface, the IAppState implementation that answers from an AppState it is
 * handed but never deletes. Besides that pointer it owns only a SectionTimer, which the main loop
 * fills through sectionTimer() and readers see through timings(), and a cache that keeps the
 * disconnected flags alive behind a returned reference. The private helpers locate the online
 * session, the offline run and the current room for the public queries.
 */
#pragma once

#include "IAppState.h"
#include "SectionTimer.h"

struct AppState;

// The one view of the main loop's state; every answer is read from the AppState.
class AppStateInterface : public IAppState {
public:
    // Every query dereferences state, so it must be non-null and outlive this object.
    explicit AppStateInterface(AppState* state) : state_(state) {}

    AppMode mode() override;
    const GameRegistry& games() override;
    const std::string& dataDirectory() override;
    const TutorialProgress& tutorialProgress() override;
    const std::vector<Recording>& recordings() override;
    const std::vector<GameRecord>& recordingRecords() override;
    LobbyClient& lobbyClient() override;
    const LobbyState& lobbyState() override;
    const HighScoreStore& glintmarchHighScores() override;
    const HighScoreStore& snarvelsHighScores() override;
    const RatingTable& glintmarchRatings() override;
    const RatingTable& skyvanesRatings() override;
    const RatingTable& snarvelsRatings() override;
    const PlayerDirectory& knownPlayers() override;
    const std::deque<ServerErrorEntry>& serverLog() override;
    uint16_t ownPlayerId() override;
    IRunningGame* runningGame() override;
    uint16_t localPlayerIndex() override;
    bool isLocalPlayerDisconnected() override;
    const std::vector<std::string>& gamePlayerNames() override;
    const std::vector<bool>& disconnectedPlayers() override;
    const std::vector<uint16_t>& gameTeams() override;
    int stalledFrames() override;
    bool isOffline() override;
    bool isLoggedIn() override;
    bool isInRoom() override;
    bool isRoomReady() override;
    int roomMemberCount() override;
    bool isInGame() override;
    bool isServerGameRunning() override;
    bool isOnlineGame() override;
    bool isOfflineGame() override;
    bool isGameOver() override;
    bool isReplay() override;
    bool hasRoom(int roomIndex) override;
    uint32_t currentFrame() override;
    bool evaluateCondition(const std::string& condition) override;
    std::string runningGameName() override;
    bool credentialsFileExists() override;
    std::optional<Credentials> readCredentialsFile() override;
    std::string resultText(std::string gameName, const std::vector<int64_t>& teamScore, bool teamGame,
                           bool brief) override;
    std::vector<uint16_t> serverGameRecordIds() override;
    const GameRecord& serverGameRecord(uint16_t id) override;
    std::pair<bool, bool> recordingStatus(uint16_t id) override;
    const SectionTimer& timings() override { return timings_; }

    // The main loop fills the timings.
    SectionTimer& sectionTimer() { return timings_; }

private:
    // Answers that need a logged-in lobby session are asked only then.
    struct OnlineSession& requireLoggedIn();
    // Stops the program when no offline run exists.
    struct OfflineRun& requireOfflineRun();
    // Null when there is no lobby session or it has no online part.
    struct OnlineSession* online();
    // The room field of the own player's record; -1 when not logged in or in no room.
    int currentRoomIndex();
    // Null when not in a room or when the lobby state holds no room at that index.
    const struct RoomRecord* currentRoom();

    SectionTimer timings_;
    std::vector<bool> disconnected_;  // what disconnectedPlayers hands out
    AppState* state_;
};
