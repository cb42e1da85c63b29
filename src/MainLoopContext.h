#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppState.h"
#include "AppStateInterface.h"
#include "GameResult.h"
#include "StartRequest.h"
#include "UIAction.h"

class AppDriver;
class Fonts;
class ITransportLayer;
class IUI;
class SDL3App;

// What the frame's user-interface actions ask of the rest of the frame.
struct FrameRequests {
    bool disconnectRequested = false;
    bool tutorialFinished = false;
    bool replayFinished = false;
    std::optional<GameResult> finishedResult;
    std::optional<StartRequest> startRequest;
};

// The client's one application object below main: the user interface, the games, the
// tutorial progress, the local recordings and at most one activity: a lobby session or an
// offline run. runOneFrame advances it by one display frame.
class MainLoopContext {
public:
    // driver, when set, takes the user interface's place in choosing each frame's actions.
    // unthrottled (tests and benchmarks): no frame pacing and no section timings, and the
    // idle step runs exactly once a frame, never on the watchdog's thread, so that a
    // scripted run takes the same steps however busy the machine is.
    static std::unique_ptr<MainLoopContext> create(std::shared_ptr<SDL3App> app, std::shared_ptr<Fonts> fonts,
                                                   std::unique_ptr<IUI> ui, std::string lobbyHost, uint16_t basePort,
                                                   ITransportLayer* transport, std::string dataDirectory,
                                                   std::string randomCredentialsDirectory, AppDriver* driver,
                                                   bool unthrottled, IClock& clock = SteadyClock::instance());
    ~MainLoopContext();

    void runOneFrame();
    bool quit() const { return state_.quit; }

    // Holds the loop to the frame clock's 60 frames a second.
    void paceFrame();
    void handleUIActions(std::vector<UIAction>& actions, FrameRequests& requests);
    void startTutorial(uint16_t index);
    void startReplay(const Recording& recording);
    void connectToServer(std::optional<Credentials> credentials);
    void completeLogin();

    AppState& state() { return state_; }
    IAppState& view() { return view_; }

private:
    MainLoopContext(IClock& clock);

    void markSection(const char* name);
    void connectStep(LobbySession& session);
    void onlineGameTransition(OnlineSession& online);
    void startOnlineGame(OnlineSession& online);
    void reportOnlineGameOver(OnlineSession& online);
    void onlineIdleStep();
    void offlineIdleStep();
    void handleLobbyActions(const std::vector<UIAction>& actions, FrameRequests& requests, OnlineSession& online);
    void handleOnlineGameActions(const std::vector<UIAction>& actions, OnlineSession& online);
    void handleOfflineRunActions(const std::vector<UIAction>& actions, FrameRequests& requests);
    void handleMainMenuActions(const std::vector<UIAction>& actions, FrameRequests& requests);
    void requestCreateRoom(const CreateRoomAction& action, LobbyClient& lobby);
    std::optional<Credentials> loadStoredCredentials();
    void carryOutRequests(FrameRequests& requests);
    void endOfflineRun(FrameRequests& requests);
    void reloadRecordings();

    std::unique_ptr<IUI> ui_;
    AppState state_;
    AppStateInterface view_;
    AppDriver* driver_ = nullptr;
    bool unthrottled_ = false;
};

// Builds the context and runs frames until the quit flag is set; the context is
// destroyed before it returns.
void runMainLoop(std::shared_ptr<SDL3App> app, std::shared_ptr<Fonts> fonts, std::unique_ptr<IUI> ui,
                 std::string lobbyHost, uint16_t basePort, ITransportLayer* transport, std::string dataDirectory,
                 std::string randomCredentialsDirectory, AppDriver* driver, bool unthrottled);
