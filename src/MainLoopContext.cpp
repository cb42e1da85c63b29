/*
 * Drives the app one frame at a time. runOneFrame checks which mode is active in state_: a lobby
 * session that is still connecting or is online, an offline tutorial or replay run, or neither,
 * which is the main menu. The mode decides where input events go and which idle step runs. The
 * frame then updates and draws, turns UI actions into state changes or FrameRequests, runs the
 * idle step, and last carries out the requests. Online games are started and dropped from the
 * lobby's snapshot of the own room. Offline runs end through requests, and a replay's result is
 * compared with the result its recording agreed on.
 */
#include "MainLoopContext.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "AllGames.h"
#include "AppDriver.h"
#include "AssertCondition.h"
#include "CommandLine.h"
#include "CompletedGames.h"
#include "CredentialsFile.h"
#include "EventLog.h"
#include "GameConfig.h"
#include "GameStartInfo.h"
#include "GameTitles.h"
#include "IGame.h"
#include "ITransportLayer.h"
#include "IUI.h"
#include "ImGuiGuards.h"
#include "LocalOnlyOrderSource.h"
#include "NetworkOrderSource.h"
#include "RecordingFiles.h"
#include "ReplayOrderSource.h"
#include "SDL3App.h"
#include "SimulationStep.h"

namespace {

// Frame period handed to offline games; 16666 microseconds is just under 1/60 s.
constexpr uint64_t offlineFramePeriodMicros = 16666;
// Used both for the tutorial game's start info and for its LocalOnlyOrderSource, so the game and
// its order source agree on the delay.
constexpr uint8_t tutorialDelayFrames = 15;

// A recording comes from a file: what the game is built from is checked first.
void checkReplayable(const GameRecord& record, const GameConfig& config, int mapSlots)
{
    if (record.slots.empty())
        throw std::runtime_error("Failed to load recording, recording has no players");
    if (record.names.size() != record.slots.size())
        throw std::runtime_error("Failed to load recording, player lists differ in length");
    if (config.delayFrames < 1)
        throw std::runtime_error("Failed to load recording, delay frames must be at least 1");
    // mapSlots is clamped at 0 before the conversion to size_t, so a negative count cannot become
    // a huge unsigned bound; with mapSlots -1, any recording with players fails here.
    if (record.slots.size() > static_cast<size_t>(std::max(mapSlots, 0)))
        throw std::runtime_error("Failed to load recording, more players than the map has slots");
    // Each slot must be below mapSlots: with 4 map slots, slot 3 passes and slot 4 throws.
    for (uint16_t slot : record.slots)
        if (slot >= mapSlots)
            throw std::runtime_error("Failed to load recording, player slot " + std::to_string(slot) +
                                     " is not on the map");
}

// Only the frame, the team scores and the state checksum decide whether a replay matched its
// recorded result.
bool sameResult(const GameResult& a, const GameResult& b)
{
    return a.frame == b.frame && a.teamScores == b.teamScores && a.stateChecksum == b.stateChecksum;
}

}  // namespace

// Setting frameStart here means the first paceFrame measures from construction.
MainLoopContext::MainLoopContext(IClock& clock) : view_(&state_)
{
    state_.frameClock.clock = &clock;
    state_.frameClock.frameStart = clock.now();
}

MainLoopContext::~MainLoopContext() = default;

std::unique_ptr<MainLoopContext>
MainLoopContext::create(std::shared_ptr<SDL3App> app, std::shared_ptr<Fonts> fonts, std::unique_ptr<IUI> ui,
                        std::string lobbyHost, uint16_t basePort, ITransportLayer* transport, std::string dataDirectory,
                        std::string randomCredentialsDirectory, AppDriver* driver, bool unthrottled, IClock& clock)
{
    // Runs before the context exists, on the same app that is then moved into state_.
    prepareGames(*app);
    std::unique_ptr<MainLoopContext> context(new MainLoopContext(clock));
    context->ui_ = std::move(ui);
    context->driver_ = driver;
    context->unthrottled_ = unthrottled;
    AppState& state = context->state_;
    state.app = std::move(app);
    state.fonts = std::move(fonts);
    state.lobbyHost = std::move(lobbyHost);
    state.basePort = basePort;
    state.transport = transport;
    state.randomCredentialsDirectory = std::move(randomCredentialsDirectory);
    state.progress = loadTutorialProgress(dataDirectory);
    state.banner = state.app->textureCache_->getTexture("banner.png");
    // Moved only after loadTutorialProgress above has read the parameter; moving it earlier would
    // pass that call a moved-from string.
    state.dataDirectory = std::move(dataDirectory);
    return context;
}

void MainLoopContext::markSection(const char* name)
{
    // Section timing is skipped entirely when unthrottled, so the timer sees marks only while
    // frames are paced.
    if (!unthrottled_)
        view_.sectionTimer().mark(name, state_.frameClock);
}

void MainLoopContext::runOneFrame()
{
    // Defaults for the main menu and for a session still connecting: events are dropped and the
    // idle step only paces.
    std::function<void(const SDL_Event&)> eventCallback = [](const SDL_Event&) {};
    std::function<void()> idleCallback = [this] { paceFrame(); };

    // 1. The lobby's network step and the start or teardown of an online game; which game
    // takes input and how the idle step runs.
    if (LobbySession* session = state_.lobbySession.get()) {
        if (session->connectState) {
            // While connecting there is no game, so no event routing and no special idle step.
            connectStep(*session);
            markSection("network");
        } else if (session->online) {
            OnlineSession& online = *session->online;
            std::vector<uint16_t> newResults;
            // processMessages collects into newResults the entries that processCompletedGames then
            // applies to the listed high-score and rating stores.
            online.lobbyClient->processMessages(newResults);
            processCompletedGames(online.lobbyClient->records(), online.lobbyClient->firstResultIndex(), newResults,
                                  state_.games,
                                  {online.glintmarchHighScores, online.snarvelsHighScores, online.glintmarchRatings,
                                   online.skyvanesRatings, online.snarvelsRatings});
            markSection("network");
            onlineGameTransition(online);
            markSection("transitions");
            // Looks the session up again on each event instead of using the reference taken above;
            // an event that arrives with no online session or no running game is dropped.
            eventCallback = [this](const SDL_Event& event) {
                OnlineSession* online = state_.lobbySession ? state_.lobbySession->online.get() : nullptr;
                if (online && online->runningGame)
                    online->runningGame->handleEvent(event);
            };
            idleCallback = [this] { onlineIdleStep(); };
        }
    } else if (state_.offlineRun) {
        // Same re-check for the offline run: the event is dropped if the run is gone.
        eventCallback = [this](const SDL_Event& event) {
            if (state_.offlineRun)
                state_.offlineRun->game->handleEvent(event);
        };
        idleCallback = [this] { offlineIdleStep(); };
    }

    // 2. Events; while the poll is blocked the watchdog's thread runs the idle step.
    const std::function<void()> noStep = [] {};
    // When unthrottled, the poll gets a no-op, so simulation runs only from the idle step called
    // after drawing.
    state_.app->processEvents(eventCallback, unthrottled_ ? noStep : idleCallback, state_.quit);
    markSection("events");

    // 3. Update, and the report of an online game that is over.
    OnlineSession* online = state_.lobbySession ? state_.lobbySession->online.get() : nullptr;
    // Read again after events. An online session updates only its running game. An offline run
    // updates only when no lobby session exists, so a session that is still connecting updates
    // nothing.
    if (online) {
        if (online->runningGame) {
            online->runningGame->update();
            // Checked right after update, so the result goes out in the same frame the game
            // reports it is finished after its delay.
            reportOnlineGameOver(*online);
        }
    } else if (!state_.lobbySession && state_.offlineRun) {
        state_.offlineRun->game->update();
    }
    markSection("ui checks");

    // 4. Drawing, ended and presented even when an error leaves it.
    std::vector<UIAction> actions;
    state_.app->beginFrame({0.06f, 0.04f, 0.01f});
    {
        EndFrameGuard endFrame(state_.app.get());
        ui_->draw(view_, state_.banner, actions);
        // With a driver, the actions the UI produced this frame are thrown away. The driver first
        // observes the same view the UI drew, then chooses the actions instead.
        if (driver_) {
            driver_->observe(view_);
            actions.clear();
            driver_->chooseActions(view_, actions);
        }
        // An online game is drawn in preference to an offline run.
        if (online && online->runningGame)
            online->runningGame->render();
        else if (state_.offlineRun)
            state_.offlineRun->game->render();
    }

    // 5. Actions.
    FrameRequests requests;
    // Requests are only collected here; starting, ending and disconnecting happen after the idle
    // step, so the idle step still sees this frame's sessions.
    handleUIActions(actions, requests);
    actions.clear();
    markSection("rendering");

    // 6. Idle step.
    idleCallback();

    // 7. Requests and completions.
    carryOutRequests(requests);
}

void MainLoopContext::connectStep(LobbySession& session)
{
    ConnectState& connect = *session.connectState;
    // Stage 0 waits for the transport connection; stage 1 drives the login handshake once per
    // frame.
    if (connect.stage == 0) {
        session.channel->pollConnect();
        // Still connecting: the next frame polls again. This function sets no time limit of its
        // own.
        if (session.channel->connectionState() == IReliableChannel::connecting)
            return;
        if (!session.channel->isConnected()) {
            std::string detail = session.channel->errorDetail();
            // The channel's detail is appended in parentheses only when it is non-empty.
            throw std::runtime_error("Failed to connect to server" + (detail.empty() ? "" : " (" + detail + ")"));
        }
        std::cout << "(Transport connected)" << std::endl;
        // The handshake shares the session's channel and gets the silence limit for login.
        connect.handshake = std::make_unique<ConnectToLobbyServer>(session.channel, connect.credentials,
                                                                   *state_.frameClock.clock, state_.loginSilenceLimit);
        connect.stage = 1;
    } else {
        if (!session.channel->isConnected())
            throw std::runtime_error("Lost connection before completion of version exchange and authorisation");
        // Each call advances the handshake. Completion is picked up in carryOutRequests through
        // isAuthenticated.
        connect.handshake->connect();
    }
}

void MainLoopContext::onlineGameTransition(OnlineSession& online)
{
    const LobbyClient& lobby = *online.lobbyClient;
    // resultSent keeps a finished game from being started again while the lobby still shows it.
    if (!online.runningGame && lobby.snapshot() && !online.resultSent)
        startOnlineGame(online);

    // A game is dropped only once the own room no longer shows it running, so a lobby state
    // and its running-game state arriving in different reads never end a game in play.
    if (online.runningGame) {
        // A game whose result was sent stays up, for example on its end screen, until the player
        // asks to leave. With no result sent, it goes as soon as the room stops showing it.
        bool drop = !lobby.ownRoomShowsRunningGame() && (!online.resultSent || online.leaveRequested);
        if (drop) {
            online.runningGame.reset();
            online.orderSource.reset();
            online.lockstepClient.reset();
            online.leaveRequested = false;
        }
    }
    // resultSent is cleared only once nothing is running and the room no longer shows a game,
    // which allows the next game to start.
    if (!online.runningGame && !lobby.ownRoomShowsRunningGame() && online.resultSent)
        online.resultSent = false;
}

void MainLoopContext::startOnlineGame(OnlineSession& online)
{
    LobbyClient& lobby = *online.lobbyClient;
    const RunningGameSnapshot& snapshot = *lobby.snapshot();
    // These are copied on every call, even when it returns early below, so they track the snapshot
    // until the game really starts.
    online.serverPortOffset = snapshot.serverPortOffset;
    online.participantPlayers = snapshot.members;
    online.participantSlots = snapshot.assignedSlot;
    online.localIndex = snapshot.localIndex;
    // With a server port offset the game needs the lockstep server, so this waits, frame after
    // frame, until the lobby reports that the game has started. Without an offset it is a
    // single-player game run locally.
    if (online.serverPortOffset && !lobby.runningGameStarted())
        return;

    GameConfig config;
    decodeGameConfig(lobby.runningGameConfig(), config);
    // The player count is taken from the assigned slots; participantPlayers is indexed the same
    // way.
    int numPlayers = static_cast<int>(online.participantSlots.size());
    const std::shared_ptr<IGame>& game = state_.games.lookup(config.gameName);
    const GameSettings& settings = game->resolveSettings(config.type);

    if (!online.serverPortOffset) {
        online.orderSource =
            std::make_unique<LocalOnlyOrderSource>(numPlayers, online.localIndex, config.delayFrames, true);
        std::cout << "Single player online game starting" << std::endl;
    } else {
        std::cout << "Creating lockstep game client" << std::endl;
        std::unique_ptr<IDatagramChannel> channel = state_.transport->createDatagramChannel(
            *state_.lobbySession->channel, *online.serverPortOffset, lobby.gameAuthToken());
        // No game is created. runningGame stays empty, so onlineGameTransition tries again next
        // frame.
        if (!channel)
            return;
        // Shared, because the network order source made from it holds it too.
        online.lockstepClient = std::make_shared<LockstepClient>(std::move(channel), numPlayers, config.delayFrames);
        std::cout << "Lockstep game client created" << std::endl;
        online.orderSource = makeNetworkOrderSource(online.lockstepClient);
    }

    std::vector<std::string> names;
    for (uint16_t player : online.participantPlayers) {
        const std::optional<PlayerRecord>& record = lobby.lobbyState().player(player);
        // A player missing from the lobby state gets an empty name, so names stays aligned index
        // by index with the slots.
        names.push_back(record ? lobby.players().name(record->id) : std::string());
    }
    online.runningGame = game->createRunningGame(GameStartInfo(
        state_.app, state_.fonts, online.localIndex, static_cast<uint64_t>(state_.frameClock.framePeriodMicros()),
        config.delayFrames, settings, online.participantSlots, names, false));
    online.playerNames = std::move(names);
    online.stalledFrames = 0;
    std::cout << "Game started" << std::endl;
}

void MainLoopContext::reportOnlineGameOver(OnlineSession& online)
{
    // resultSent makes this run once per game; handleOnlineGameActions may already have set it.
    if (!online.runningGame->isFinishedAfterDelay() || online.resultSent)
        return;
    GameResult result;
    online.runningGame->result(result);
    LobbyClient& lobby = *online.lobbyClient;
    // Only the single-player path builds and uploads a recording, from the frames its local order
    // source kept. Multiplayer games only report the result.
    if (!online.serverPortOffset) {
        GameRecord record;
        record.gameConfig = lobby.runningGameConfig();
        record.completed = true;
        record.time = millisecondsSince1970(*state_.frameClock.clock);
        for (uint16_t player : online.participantPlayers) {
            const std::optional<PlayerRecord>& entry = lobby.lobbyState().player(player);
            // An unknown player gets a default id, keeping ids aligned with names and slots.
            record.ids.push_back(entry ? entry->id : PlayerId{});
        }
        record.names = online.playerNames;
        record.slots = online.participantSlots;
        // One result entry per participant; only the local player's is filled, and only if
        // localIndex is in range.
        record.reportedResults.resize(online.participantPlayers.size());
        if (online.localIndex < record.reportedResults.size())
            record.reportedResults[online.localIndex] = encodeGameResult(result);
        auto* local = dynamic_cast<LocalOnlyOrderSource*>(online.orderSource.get());
        // Holds because startOnlineGame creates a LocalOnlyOrderSource whenever there is no server
        // port offset.
        BV_ASSERT_TEXT("local order source", local != nullptr);
        lobby.uploadRecording(Recording(local->takeRecordedFrames(), std::move(record)).serialize());
    }
    lobby.reportGameEnd(result);
    online.resultSent = true;
}

void MainLoopContext::onlineIdleStep()
{
    OnlineSession& online = *state_.lobbySession->online;
    // The keep-alive is offered on every idle step, with or without a running game.
    online.lobbyClient->sendKeepAliveIfIdle();
    if (online.runningGame) {
        stepRunningGame(*online.runningGame, *online.orderSource, online.stalledFrames);
        markSection("simulation");
    }
    paceFrame();
}

void MainLoopContext::offlineIdleStep()
{
    OfflineRun& run = *state_.offlineRun;
    // Only a replay with a recorded end frame is stopped here, on the one frame where the current
    // frame plus the delay equals it. For example, with end frame 600 and delay 15, endNow is
    // called at frame 585.
    if (run.replayCheck && run.replayCheck->endFrame &&
        run.game->currentFrame() + run.replayCheck->delayFrames == static_cast<uint32_t>(*run.replayCheck->endFrame))
        run.game->endNow();
    stepRunningGame(*run.game, *run.orderSource, run.stalledFrames);
    markSection("simulation");
    paceFrame();
}

void MainLoopContext::paceFrame()
{
    if (unthrottled_)
        return;
    FrameClock& clock = state_.frameClock;
    auto now = clock.clock->now();
    double elapsed =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - clock.frameStart).count()) / 1e9;
    // Example: with a period of 0.016666 s and 0.010 s elapsed, the sleep is 6 ms (truncated from
    // 6.67) and frameStart moves by the full period.
    if (clock.framePeriod > elapsed) {
        clock.clock->sleepMilliseconds(static_cast<long long>((clock.framePeriod - elapsed) * 1000));
        // The schedule is held by frameStart, not by when the sleep ended.
        clock.frameStart += std::chrono::nanoseconds(static_cast<long long>(clock.framePeriod * 1e9));
    } else {
        // After an overrun the schedule restarts from now; later frames are not shortened to catch
        // up.
        clock.frameStart = clock.clock->now();
    }
    // The new frame's timing begins right after pacing, so the sleep falls in the previous frame's
    // sections.
    view_.sectionTimer().nextFrame();
    view_.sectionTimer().mark("start adjust", clock);
}

void MainLoopContext::handleUIActions(std::vector<UIAction>& actions, FrameRequests& requests)
{
    // These actions act in every mode; the mode's own handler then receives the same list.
    for (const UIAction& action : actions) {
        if (std::holds_alternative<ClearCredentialsAction>(action)) {
            std::filesystem::path path = credentialsFilePath(state_.dataDirectory);
            std::error_code error;
            // remove returns false with no error when the file does not exist, so clearing
            // credentials that were never stored does not throw.
            if (!std::filesystem::remove(path, error) && error)
                throw std::filesystem::filesystem_error("remove", path, error);
        } else if (const auto* set = std::get_if<SetCredentialsAction>(&action)) {
            writeCredentialsFile(set->credentials, credentialsFilePath(state_.dataDirectory));
        } else if (std::holds_alternative<QuitAction>(action)) {
            state_.quit = true;
        } else if (std::holds_alternative<ToggleFullscreenAction>(action)) {
            state_.app->toggleFullscreen();
        } else if (const auto* full = std::get_if<SetFullscreenAction>(&action)) {
            state_.app->setFullscreen(full->fullscreen);
        }
    }

    // The same mode checks as runOneFrame. A session that is still connecting handles none of its
    // mode's actions.
    if (LobbySession* session = state_.lobbySession.get()) {
        if (OnlineSession* online = session->online.get()) {
            if (online->runningGame)
                handleOnlineGameActions(actions, *online);
            else
                handleLobbyActions(actions, requests, *online);
        }
    } else if (state_.offlineRun) {
        handleOfflineRunActions(actions, requests);
    } else {
        handleMainMenuActions(actions, requests);
    }
}

void MainLoopContext::handleLobbyActions(const std::vector<UIAction>& actions, FrameRequests& requests,
                                         OnlineSession& online)
{
    LobbyClient& lobby = *online.lobbyClient;
    for (const UIAction& action : actions) {
        if (const auto* join = std::get_if<JoinRoomAction>(&action))
            lobby.joinRoom(join->roomIndex);
        else if (const auto* slot = std::get_if<MoveToSlotAction>(&action))
            lobby.moveToSlot(slot->slot);
        else if (const auto* ready = std::get_if<SetReadyAction>(&action))
            lobby.setReady(ready->ready);
        else if (std::holds_alternative<StartGameAction>(action))
            lobby.startGame();
        else if (const auto* create = std::get_if<CreateRoomAction>(&action))
            requestCreateRoom(*create, lobby);
        else if (std::holds_alternative<LeaveRoomAction>(action))
            lobby.leaveRoom();
        else if (const auto* name = std::get_if<ChangeNameAction>(&action))
            lobby.changeName(name->name);
        else if (const auto* recording = std::get_if<RequestRecordingAction>(&action))
            lobby.requestRecording(recording->gameRecordId);
        else if (std::holds_alternative<DisconnectAction>(action))
            requests.disconnectRequested = true;
        else if (std::holds_alternative<AcknowledgeServerLogAction>(action))
            lobby.markServerErrorsShown();
    }
}

void MainLoopContext::handleOnlineGameActions(const std::vector<UIAction>& actions, OnlineSession& online)
{
    bool leave = false;
    for (const UIAction& action : actions) {
        if (std::holds_alternative<EndGameNowAction>(action))
            online.runningGame->endNow();
        else if (const auto* inject = std::get_if<InjectOrderAction>(&action))
            online.runningGame->injectOrder(inject->order);
        else if (std::holds_alternative<AcknowledgeServerLogAction>(action))
            online.lobbyClient->markServerErrorsShown();
        else if (std::holds_alternative<ReturnToLobbyAction>(action) ||
                 std::holds_alternative<AbandonGameAction>(action))
            leave = true;
    }
    // Without a leave action, the game keeps running.
    if (!leave)
        return;
    if (!online.resultSent) {
        std::optional<GameResult> result;
        // A result is sent only if the game really finished or everyone else has gone; otherwise
        // an empty result reports that the game was abandoned.
        if (online.runningGame->isFinishedAfterDelay() || online.lobbyClient->allOthersDisconnected()) {
            result.emplace();
            online.runningGame->result(*result);
        }
        online.lobbyClient->reportGameEnd(result);
        online.resultSent = true;
    }
    // Lets onlineGameTransition drop the game once the room stops showing it, even though
    // resultSent is already true.
    online.leaveRequested = true;
}

void MainLoopContext::handleOfflineRunActions(const std::vector<UIAction>& actions, FrameRequests& requests)
{
    OfflineRun& run = *state_.offlineRun;
    for (const UIAction& action : actions) {
        if (std::holds_alternative<EndGameNowAction>(action)) {
            // Only an unfinished replay counts as ended by the viewer, so ending one that is
            // already finished still allows a comparison.
            if (run.replayCheck && !run.game->isFinished())
                run.replayCheck->endedByViewer = true;
            run.game->endNow();
        } else if (const auto* inject = std::get_if<InjectOrderAction>(&action)) {
            run.game->injectOrder(inject->order);
        } else if (std::holds_alternative<ReturnToLobbyAction>(action) ||
                   std::holds_alternative<AbandonGameAction>(action)) {
            GameResult result;
            run.game->result(result);
            if (run.replayCheck) {
                requests.replayFinished = true;
                // A replay left before its recorded end, or ended early by the viewer, has
                // nothing to be compared with; one that ended by its own rules is compared
                // wherever it ended.
                const bool endedByItsRules = run.game->isFinishedAfterDelay() && !run.replayCheck->endedByViewer;
                // Example: with a recorded end frame of 600, a viewer who ends at frame 400 has
                // result frame 400 and endedByViewer set, so no result is passed and endOfflineRun
                // compares nothing.
                if (!run.replayCheck->endFrame || endedByItsRules ||
                    static_cast<uint32_t>(*run.replayCheck->endFrame) == result.frame)
                    requests.finishedResult = result;
            } else {
                // A tutorial always passes its result; endOfflineRun decides from the scores
                // whether it was completed.
                requests.tutorialFinished = true;
                requests.finishedResult = result;
            }
        }
    }
}

void MainLoopContext::handleMainMenuActions(const std::vector<UIAction>& actions, FrameRequests& requests)
{
    for (const UIAction& action : actions) {
        if (std::holds_alternative<ConnectAction>(action)) {
            // Each start action overwrites startRequest, so when several arrive in one frame only
            // the last is carried out.
            requests.startRequest = ConnectRequest{loadStoredCredentials()};
        } else if (const auto* replay = std::get_if<ReplayRecordingAction>(&action)) {
            requests.startRequest = ReplayRequest{replay->index};
        } else if (std::holds_alternative<RefreshRecordingsAction>(action)) {
            reloadRecordings();
        } else if (const auto* play = std::get_if<PlayTutorialAction>(&action)) {
            // The attempt is counted and saved before the tutorial starts.
            state_.progress.attempts[play->tutorialIndex] += 1;
            saveTutorialProgress(state_.dataDirectory, state_.progress);
            requests.startRequest = TutorialRequest{play->tutorialIndex};
        } else if (const auto* skip = std::get_if<SkipTutorialAction>(&action)) {
            state_.progress.states[skip->tutorialIndex] = Skipped;
            saveTutorialProgress(state_.dataDirectory, state_.progress);
        }
    }
}

void MainLoopContext::requestCreateRoom(const CreateRoomAction& action, LobbyClient& lobby)
{
    GameConfig config;
    decodeGameConfig(action.gameConfig, config);
    state_.games.lookup(config.gameName);
    // The fifth argument is true for every match type except the ranked one.
    lobby.createGame(action.description, action.gameConfig, config.minPlayers, config.maxPlayers,
                     config.type.index() != rankedMatchType, config.allowGuests);
}

std::optional<Credentials> MainLoopContext::loadStoredCredentials()
{
    // A folder of credentials files takes precedence over the stored file, and one file is picked
    // from it at random.
    if (!state_.randomCredentialsDirectory.empty()) {
        const std::string& folder = state_.randomCredentialsDirectory;
        std::string picked;
        try {
            picked = pickRandomFile(folder);
        } catch (const std::filesystem::filesystem_error& error) {
            // Rethrown to name the option and the folder along with the system's message.
            throw std::runtime_error(std::string("Cannot read the folder given to ") + randomCredentialsOption + ": " +
                                     folder + " (" + error.code().message() + ")");
        }
        return readCredentialsFile(picked);
    }
    if (std::filesystem::exists(credentialsFilePath(state_.dataDirectory)))
        return readCredentialsFile(credentialsFilePath(state_.dataDirectory));
    // With no credentials the connection still goes ahead; completeLogin stores guest credentials
    // if the handshake provides them.
    return std::nullopt;
}

void MainLoopContext::reloadRecordings()
{
    state_.recordings = loadRecordings(state_.dataDirectory);
    // Rebuilt in the same order as recordings, so a ReplayRequest index points at the same entry
    // in both lists.
    state_.recordingRecords.clear();
    for (const Recording& recording : state_.recordings)
        state_.recordingRecords.push_back(recording.info());
}

void MainLoopContext::carryOutRequests(FrameRequests& requests)
{
    // Start requests come only from the main menu, where neither a session nor a run exists; at
    // most one branch below runs per frame.
    if (requests.startRequest) {
        BV_ASSERT_TEXT("is_offline", !state_.lobbySession && !state_.offlineRun);
        if (const auto* connect = std::get_if<ConnectRequest>(&*requests.startRequest)) {
            connectToServer(connect->credentials);
        } else if (const auto* replay = std::get_if<ReplayRequest>(&*requests.startRequest)) {
            // An index outside the list is ignored and nothing starts.
            if (replay->index >= 0 && replay->index < static_cast<int>(state_.recordings.size()))
                startReplay(state_.recordings[static_cast<size_t>(replay->index)]);
        } else if (const auto* tutorial = std::get_if<TutorialRequest>(&*requests.startRequest)) {
            startTutorial(tutorial->tutorialIndex);
        }
        return;
    }
    if (LobbySession* session = state_.lobbySession.get()) {
        if (session->connectState) {
            // Login completes once the handshake is authenticated, at the end of the frame in
            // which connectStep advanced it.
            if (session->connectState->handshake && session->connectState->handshake->isAuthenticated())
                completeLogin();
        } else if (session->online && requests.disconnectRequested) {
            std::cout << "Client shutdown complete" << std::endl;
            state_.lobbySession.reset();
        }
        return;
    }
    if (state_.offlineRun)
        endOfflineRun(requests);
}

void MainLoopContext::connectToServer(std::optional<Credentials> credentials)
{
    std::cout << "Connecting to server at " << state_.lobbyHost << ", base port " << state_.basePort << std::endl;
    state_.lobbySession = std::make_unique<LobbySession>();
    // connectStep drives the new channel from the next frame on.
    state_.lobbySession->channel = state_.transport->createReliableChannel();
    state_.lobbySession->connectState = std::make_unique<ConnectState>();
    state_.lobbySession->connectState->credentials = std::move(credentials);
}

void MainLoopContext::completeLogin()
{
    LobbySession& session = *state_.lobbySession;
    ConnectToLobbyServer& handshake = *session.connectState->handshake;
    // Saved so that a later connection loads the same guest identity through
    // loadStoredCredentials.
    if (handshake.guestCredentials())
        writeCredentialsFile(*handshake.guestCredentials(), credentialsFilePath(state_.dataDirectory));
    session.online = std::make_unique<OnlineSession>();
    // The lobby client takes over the session's channel from the handshake.
    session.online->lobbyClient = std::make_unique<LobbyClient>(session.channel, handshake.ownPlayer(),
                                                                state_.dataDirectory, *state_.frameClock.clock);
    // Sized to the number of co-op challenges of that title.
    session.online->glintmarchHighScores = HighScoreStore(
        glintmarchTitle, static_cast<int>(state_.games.lookup(glintmarchTitle)->coopChallenges().size()));
    session.online->lobbyClient->rescanRecordings();
    // Clearing connectState switches runOneFrame to the online branch from the next frame.
    session.connectState.reset();
}

void MainLoopContext::startTutorial(uint16_t index)
{
    const std::shared_ptr<IGame>& game = state_.games.lookup(glintmarchTitle);
    GameSettings settings = game->tutorialSettings(index);
    std::vector<uint16_t> slots{0};
    std::vector<std::string> names{"player 1"};
    state_.offlineRun = std::make_unique<OfflineRun>();
    OfflineRun& run = *state_.offlineRun;
    run.game = game->createRunningGame(GameStartInfo(state_.app, state_.fonts, 0, offlineFramePeriodMicros,
                                                     tutorialDelayFrames, settings, slots, names, false));
    run.playerSlots = slots;
    run.localIndex = 0;
    run.orderSource = std::make_unique<LocalOnlyOrderSource>(1, 0, tutorialDelayFrames, false);
    // A non-null tutorialIndex is what marks this run as a tutorial for endOfflineRun.
    run.tutorialIndex = std::make_unique<uint16_t>(index);
    run.stalledFrames = 0;
}

void MainLoopContext::startReplay(const Recording& recording)
{
    const GameRecord& record = recording.info();
    GameConfig config;
    decodeGameConfig(record.gameConfig, config);
    const std::shared_ptr<IGame>& game = state_.games.lookup(config.gameName);
    const GameSettings& settings = game->resolveSettings(config.type);
    // Validated before any run is created, so a bad recording throws and leaves offlineRun empty.
    checkReplayable(record, config, game->maxPlayers(settings));
    state_.offlineRun = std::make_unique<OfflineRun>();
    OfflineRun& run = *state_.offlineRun;
    run.game = game->createRunningGame(GameStartInfo(state_.app, state_.fonts, 0, offlineFramePeriodMicros,
                                                     config.delayFrames, settings, record.slots, record.names, false));
    run.playerSlots = record.slots;
    run.localIndex = 0;
    // Holds a pointer into state_.recordings. The refresh action is handled only in the main menu,
    // which never runs during a replay, so the list is not rebuilt under it.
    run.orderSource =
        std::make_unique<ReplayOrderSource>(&recording, 0, static_cast<int>(record.slots.size()), config.delayFrames);
    run.replayCheck = std::make_unique<ReplayCheck>();
    run.replayCheck->delayFrames = config.delayFrames;
    // Only a recording with an agreed result gets an end frame and an expected result; without
    // them the replay runs to whatever end it reaches and nothing is compared.
    if (std::optional<std::vector<uint8_t>> agreed = record.agreedResult()) {
        GameResult expected;
        decodeGameResult(*agreed, expected);
        run.replayCheck->endFrame = static_cast<int32_t>(expected.frame);
        run.replayCheck->expectedResult = std::move(agreed);
    }
    run.stalledFrames = 0;
}

void MainLoopContext::endOfflineRun(FrameRequests& requests)
{
    OfflineRun& run = *state_.offlineRun;
    if (run.tutorialIndex && requests.tutorialFinished) {
        const GameResult* result = requests.finishedResult ? &*requests.finishedResult : nullptr;
        // The tutorial counts as completed when the first team's first score is above zero. The
        // run ends either way.
        if (result && !result->teamScores.empty() && !result->teamScores[0].empty() && result->teamScores[0][0] > 0) {
            state_.progress.states[*run.tutorialIndex] = Completed;
            saveTutorialProgress(state_.dataDirectory, state_.progress);
        }
        state_.offlineRun.reset();
    } else if (run.replayCheck && requests.replayFinished) {
        if (run.replayCheck->expectedResult && requests.finishedResult) {
            GameResult expected;
            decodeGameResult(*run.replayCheck->expectedResult, expected);
            const GameResult& finished = *requests.finishedResult;
            const bool matched = sameResult(expected, finished);
            // The verification event is written before a mismatch throws, so the log records
            // failed checks too.
            if (isEventLogEnabled())
                writeEvent("replay_verification",
                           {{"matched", matched},
                            {"end_frame", int64_t{finished.frame}},
                            {"end_state_checksum", uint64_t{finished.stateChecksum}}});
            if (!matched)
                throw std::runtime_error("Result does not match expected result.");
        }
        // A run without the matching finish flag is left running.
        state_.offlineRun.reset();
    }
}

void runMainLoop(std::shared_ptr<SDL3App> app, std::shared_ptr<Fonts> fonts, std::unique_ptr<IUI> ui,
                 std::string lobbyHost, uint16_t basePort, ITransportLayer* transport, std::string dataDirectory,
                 std::string randomCredentialsDirectory, AppDriver* driver, bool unthrottled)
{
    std::unique_ptr<MainLoopContext> context = MainLoopContext::create(
        std::move(app), std::move(fonts), std::move(ui), std::move(lobbyHost), basePort, transport,
        std::move(dataDirectory), std::move(randomCredentialsDirectory), driver, unthrottled);
    // Runs until quit is set by a quit action or by event processing; an exception from a frame
    // ends the loop and reaches the caller.
    while (!context->quit())
        context->runOneFrame();
}
