/*
 * Provides an IAppState for tests whose answers come from public fields. Logged-in getters pass
 * through requireLoggedIn, which throws std::logic_error unless loggedIn is set. Running-game
 * getters pass through requireGame, which throws without a game and otherwise counts the call in
 * gameQuestions. A test fills the fields, sets loggedIn or game as needed, and hands the fake to
 * the code under test. Fixed answers such as isRoomReady or currentFrame stay false or zero
 * whatever the fields hold.
 */
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameRecord.h"
#include "GameRegistry.h"
#include "GameTitles.h"
#include "HighScoreStore.h"
#include "IAppState.h"
#include "LobbyState.h"
#include "PlayerDirectory.h"
#include "RatingTable.h"
#include "Recording.h"
#include "SectionTimer.h"
#include "TutorialProgress.h"

// An application state whose answers the test sets. Questions that need a logged-in
// session fail the test unless loggedIn is set; then they are answered from the lobby
// members below, all but the lobby client.
class FakeAppState : public IAppState {
public:
    // The games given become the registry that games() and resultText read.
    explicit FakeAppState(std::vector<std::shared_ptr<IGame>> games = {}) : registry(std::move(games)) {}

    // Drives mode() and the isOffline, isInRoom, isOnlineGame, isOfflineGame and isReplay checks.
    AppMode appMode = Offline;
    GameRegistry registry;
    TutorialProgress progress;
    std::vector<Recording> localRecordings;
    std::vector<GameRecord> localRecordingRecords;
    bool hasCredentialsFile = false;
    bool loggedIn = false;
    bool serverGameRunning = false;
    // A non-null value marks a running game: it makes isInGame true and unlocks the requireGame
    // getters.
    IRunningGame* game = nullptr;
    uint16_t localPlayer = 0;
    std::vector<bool> disconnected;
    std::vector<uint16_t> teams;
    int stalled = 0;
    std::deque<ServerErrorEntry> serverErrors;
    SectionTimer timer;
    // Counts the questions that only a running game answers.
    int gameQuestions = 0;

    // The logged-in answers.
    LobbyState lobby;
    uint16_t ownPlayer = 0;
    PlayerDirectory directory;
    HighScoreStore glintmarchScores{glintmarchTitle, 0};
    HighScoreStore snarvelsScores{snarvelsTitle, 1};
    RatingTable glintmarchRanks;
    RatingTable skyvanesRanks;
    RatingTable snarvelsRanks;
    // The held records; their ids count on from the first one in 16 bits, as the lobby's do.
    uint16_t firstServerRecordId = 0;
    // Position i answers the id firstServerRecordId + i.
    std::vector<GameRecord> serverRecords;
    std::map<uint16_t, std::pair<bool, bool>> recordingStates;  // {downloaded, requested}; absent: neither

    AppMode mode() override { return appMode; }
    const GameRegistry& games() override { return registry; }
    const std::string& dataDirectory() override { return dataDirectory_; }
    const TutorialProgress& tutorialProgress() override { return progress; }
    const std::vector<Recording>& recordings() override { return localRecordings; }
    const std::vector<GameRecord>& recordingRecords() override { return localRecordingRecords; }
    // Always throws. With loggedIn set, the message says the fake does not answer; otherwise it
    // says the caller is not logged in.
    LobbyClient& lobbyClient() override { notLoggedIn(); }
    const LobbyState& lobbyState() override { return requireLoggedIn(lobby); }
    const HighScoreStore& glintmarchHighScores() override { return requireLoggedIn(glintmarchScores); }
    const HighScoreStore& snarvelsHighScores() override { return requireLoggedIn(snarvelsScores); }
    const RatingTable& glintmarchRatings() override { return requireLoggedIn(glintmarchRanks); }
    const RatingTable& skyvanesRatings() override { return requireLoggedIn(skyvanesRanks); }
    const RatingTable& snarvelsRatings() override { return requireLoggedIn(snarvelsRanks); }
    const PlayerDirectory& knownPlayers() override { return requireLoggedIn(directory); }
    const std::deque<ServerErrorEntry>& serverLog() override { return requireLoggedIn(serverErrors); }
    uint16_t ownPlayerId() override { return requireLoggedIn(ownPlayer); }
    // Throws when game is null, so callers must check isInGame first; isInGame itself is not
    // counted.
    IRunningGame* runningGame() override { return requireGame(game); }
    uint16_t localPlayerIndex() override { return requireGame(localPlayer); }
    // Fixed at false; the disconnected field feeds only disconnectedPlayers.
    bool isLocalPlayerDisconnected() override { return false; }
    // Always the private list, with or without a game, and never counted as a game question.
    const std::vector<std::string>& gamePlayerNames() override { return names_; }
    const std::vector<bool>& disconnectedPlayers() override { return requireGame(disconnected); }
    const std::vector<uint16_t>& gameTeams() override { return requireGame(teams); }
    int stalledFrames() override { return requireGame(stalled); }
    bool isOffline() override { return appMode == Offline; }
    bool isLoggedIn() override { return loggedIn; }
    bool isInRoom() override { return appMode == Room; }
    bool isRoomReady() override { return false; }
    int roomMemberCount() override { return 0; }
    bool isInGame() override { return game != nullptr; }
    bool isServerGameRunning() override { return serverGameRunning; }
    bool isOnlineGame() override { return appMode == OnlineGame; }
    bool isOfflineGame() override { return appMode == OfflineGame; }
    bool isGameOver() override { return false; }
    bool isReplay() override { return appMode == Replay; }
    bool hasRoom(int) override { return false; }
    uint32_t currentFrame() override { return 0; }
    bool evaluateCondition(const std::string&) override { return false; }
    std::string runningGameName() override { return ""; }
    bool credentialsFileExists() override { return hasCredentialsFile; }
    std::optional<Credentials> readCredentialsFile() override { return std::nullopt; }
    std::string resultText(std::string gameName, const std::vector<int64_t>& teamScore, bool teamGame,
                           bool brief) override
    {
        // Formats through the scoreText of the registered game with that name.
        return registry.lookup(gameName)->scoreText(teamScore, teamGame, brief);
    }
    std::vector<uint16_t> serverGameRecordIds() override
    {
        std::vector<uint16_t> ids;
        // Ids wrap at 16 bits: with firstServerRecordId 65535 and three records, the ids are
        // 65535, 0 and 1.
        for (std::size_t i = 0; i < requireLoggedIn(serverRecords).size(); ++i)
            ids.push_back(static_cast<uint16_t>(firstServerRecordId + i));
        return ids;
    }
    // Like the real one, asked only for a held id.
    const GameRecord& serverGameRecord(uint16_t id) override
    {
        // The 16-bit difference reverses that numbering: with first id 65535, id 1 is position 2.
        // An id below the first wraps to a large position and fails the check.
        const std::size_t position = static_cast<uint16_t>(id - firstServerRecordId);
        if (position >= requireLoggedIn(serverRecords).size())
            throw std::logic_error("asked for a game record that is not held");
        return serverRecords[position];
    }
    std::pair<bool, bool> recordingStatus(uint16_t id) override
    {
        // A missing id reads as neither downloaded nor requested.
        auto found = requireLoggedIn(recordingStates).find(id);
        return found == recordingStates.end() ? std::pair(false, false) : found->second;
    }
    const SectionTimer& timings() override { return timer; }

private:
    // Marked noreturn so that lobbyClient needs no return statement.
    [[noreturn]] void notLoggedIn() const
    {
        throw std::logic_error(loggedIn ? "not answered by the fake" : "logged-in question while not logged in");
    }

    template <typename T>
    T& requireLoggedIn(T& value)
    {
        // Returns by reference, so the getters hand out the fake's own fields.
        if (!loggedIn)
            notLoggedIn();
        return value;
    }

    template <typename T>
    T& requireGame(T& value)
    {
        if (!game)
            throw std::logic_error("game question without a running game");
        // Counted only when a game is set; a call that throws is not counted.
        ++gameQuestions;
        return value;
    }

    // Private and never changed here, so dataDirectory() always answers ".".
    std::string dataDirectory_ = ".";
    std::vector<std::string> names_;
};
