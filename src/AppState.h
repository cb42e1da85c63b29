#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AllGames.h"
#include "ConnectToLobbyServer.h"
#include "FrameClock.h"
#include "GameRecord.h"
#include "GameRegistry.h"
#include "LobbySession.h"
#include "OfflineRun.h"
#include "Recording.h"
#include "TutorialProgress.h"

class SDL3App;
class Fonts;
class ITransportLayer;
struct SDL_Texture;

// The client's state inside the main-loop context: what the view reads and the action
// and request handlers change. Members are destroyed in reverse order.
struct AppState {
    std::shared_ptr<SDL3App> app;
    std::shared_ptr<Fonts> fonts;
    GameRegistry games = makeGameRegistry();
    SDL_Texture* banner = nullptr;  // owned by the texture cache
    std::string dataDirectory;
    TutorialProgress progress;
    std::vector<Recording> recordings;
    std::vector<GameRecord> recordingRecords;
    std::string lobbyHost;
    uint16_t basePort = 0;
    ITransportLayer* transport = nullptr;  // owned by main
    std::string randomCredentialsDirectory;
    std::unique_ptr<OfflineRun> offlineRun;
    std::unique_ptr<LobbySession> lobbySession;
    FrameClock frameClock;
    // How long a login may wait for the lobby's next message (ConnectToLobbyServer).
    std::chrono::milliseconds loginSilenceLimit = ConnectToLobbyServer::defaultSilenceLimit;
    bool quit = false;
};
