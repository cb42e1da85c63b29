#include "AppStateInterface.h"

#include <filesystem>

#include "AppState.h"
#include "AssertCondition.h"
#include "CredentialsFile.h"
#include "IGame.h"

namespace {

const std::vector<std::string> offlinePlayerNames{"Player"};
const std::vector<bool> offlineDisconnected{false};

}

void AppStateInterface::requireLoggedIn()
{
    assertCondition("isLoggedIn()", false);
    __builtin_unreachable();
}

OfflineRun& AppStateInterface::requireOfflineRun()
{
    assertCondition("state_->offlineRun", state_->offlineRun != nullptr);
    return *state_->offlineRun;
}

AppMode AppStateInterface::mode()
{
    if (state_->offlineRun)
        return state_->offlineRun->replayCheck ? Replay : OfflineGame;
    return Offline;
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
    requireLoggedIn();
}

const LobbyState& AppStateInterface::lobbyState()
{
    requireLoggedIn();
}

const HighScoreStore& AppStateInterface::glintmarchHighScores()
{
    requireLoggedIn();
}

const HighScoreStore& AppStateInterface::snarvelsHighScores()
{
    requireLoggedIn();
}

const RatingTable& AppStateInterface::glintmarchRatings()
{
    requireLoggedIn();
}

const RatingTable& AppStateInterface::skyvanesRatings()
{
    requireLoggedIn();
}

const RatingTable& AppStateInterface::snarvelsRatings()
{
    requireLoggedIn();
}

const PlayerDirectory& AppStateInterface::knownPlayers()
{
    requireLoggedIn();
}

const std::deque<ServerErrorEntry>& AppStateInterface::serverLog()
{
    requireLoggedIn();
}

uint16_t AppStateInterface::ownPlayerId()
{
    requireLoggedIn();
}

IRunningGame* AppStateInterface::runningGame()
{
    return requireOfflineRun().game.get();
}

uint16_t AppStateInterface::localPlayerIndex()
{
    return requireOfflineRun().localIndex;
}

bool AppStateInterface::isLocalPlayerDisconnected()
{
    requireOfflineRun();
    return false;
}

const std::vector<std::string>& AppStateInterface::gamePlayerNames()
{
    return offlinePlayerNames;
}

const std::vector<bool>& AppStateInterface::disconnectedPlayers()
{
    requireOfflineRun();
    return offlineDisconnected;
}

const std::vector<uint16_t>& AppStateInterface::gameTeams()
{
    return requireOfflineRun().playerSlots;
}

int AppStateInterface::stalledFrames()
{
    return requireOfflineRun().stalledFrames;
}

bool AppStateInterface::isOffline()
{
    return mode() == Offline;
}

bool AppStateInterface::isLoggedIn()
{
    return false;
}

bool AppStateInterface::isInRoom()
{
    return mode() == Room;
}

bool AppStateInterface::isRoomReady()
{
    return false;
}

int AppStateInterface::roomMemberCount()
{
    return 0;
}

bool AppStateInterface::isInGame()
{
    AppMode m = mode();
    return m == OnlineGame || m == OfflineGame || m == Replay;
}

bool AppStateInterface::isServerGameRunning()
{
    return false;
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
    return isInGame() && runningGame()->isFinishedAfterDelay();
}

bool AppStateInterface::isReplay()
{
    return mode() == Replay;
}

bool AppStateInterface::hasRoom(int)
{
    return false;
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
    return runningGame()->game()->name();
}

bool AppStateInterface::credentialsFileExists()
{
    std::filesystem::path path = std::filesystem::path(state_->dataDirectory) / "credentials.bin";
    std::error_code error;
    bool exists = std::filesystem::exists(path, error);
    if (error)
        throw std::filesystem::filesystem_error("exists", path, error);
    return exists;
}

std::optional<Credentials> AppStateInterface::readCredentialsFile()
{
    try {
        return ::readCredentialsFile((std::filesystem::path(state_->dataDirectory) / "credentials.bin").string());
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

std::string AppStateInterface::resultText(std::string gameName, const std::vector<int64_t>& teamScore, bool teamGame,
                                          bool brief)
{
    return state_->games.lookup(gameName)->scoreText(teamScore, teamGame, brief);
}

std::vector<int> AppStateInterface::serverGameRecordIds()
{
    requireLoggedIn();
}

const GameRecord& AppStateInterface::serverGameRecord(int)
{
    requireLoggedIn();
}

std::pair<bool, bool> AppStateInterface::recordingStatus(uint16_t)
{
    requireLoggedIn();
}
