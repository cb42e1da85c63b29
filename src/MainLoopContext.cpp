#include "MainLoopContext.h"

#include <iostream>
#include <stdexcept>
#include <utility>

#include "AppDriver.h"
#include "AssertCondition.h"
#include "GameConfig.h"
#include "GameStartInfo.h"
#include "IGame.h"
#include "IUI.h"
#include "ImGuiGuards.h"
#include "LocalOnlyOrderSource.h"
#include "RecordingFiles.h"
#include "ReplayOrderSource.h"
#include "SDL3App.h"
#include "SimulationStep.h"
#include "glintmarch/GlintmarchGame.h"

namespace {

constexpr uint64_t offlineFramePeriodMicros = 16666;
constexpr uint8_t tutorialDelayFrames = 15;
const char* const tutorialGameName = "Glintmarch";

bool sameResult(const GameResult& a, const GameResult& b)
{
    return a.frame == b.frame && a.teamScores == b.teamScores && a.stateChecksum == b.stateChecksum;
}

}

MainLoopContext::MainLoopContext(IClock& clock) : view_(&state_)
{
    state_.frameClock.clock = &clock;
    state_.frameClock.frameStart = clock.now();
}

MainLoopContext::~MainLoopContext() = default;

std::unique_ptr<MainLoopContext> MainLoopContext::create(std::shared_ptr<SDL3App> app, std::shared_ptr<Fonts> fonts,
                                                         std::unique_ptr<IUI> ui, std::string lobbyHost,
                                                         uint16_t basePort, ITransportLayer* transport,
                                                         std::string dataDirectory,
                                                         std::string randomCredentialsDirectory, AppDriver* driver,
                                                         bool unthrottled, IClock& clock)
{
    GlintmarchGame::createCursors(*app);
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
    state.dataDirectory = std::move(dataDirectory);
    return context;
}

void MainLoopContext::markSection(const char* name)
{
    if (!unthrottled_)
        view_.sectionTimer().mark(name, state_.frameClock);
}

void MainLoopContext::runOneFrame()
{
    std::function<void(const SDL_Event&)> eventCallback = [](const SDL_Event&) {};
    std::function<void()> idleCallback = [this] { paceFrame(); };

    // 1. Activity of the frame: which game takes input and how the idle step runs.
    if (state_.offlineRun) {
        eventCallback = [this](const SDL_Event& event) {
            if (state_.offlineRun)
                state_.offlineRun->game->handleEvent(event);
        };
        idleCallback = [this] { idleStep(); };
    }

    // 2. Events; while the poll is blocked the watchdog's thread runs the idle step.
    state_.app->processEvents(eventCallback, idleCallback, state_.quit);
    markSection("events");

    // 3. Update.
    if (state_.offlineRun)
        state_.offlineRun->game->update();
    markSection("ui checks");

    // 4. Drawing, ended and presented even when an error leaves it.
    std::vector<UIAction> actions;
    state_.app->beginFrame({0.06f, 0.04f, 0.01f});
    {
        EndFrameGuard endFrame(state_.app.get());
        ui_->draw(view_, state_.banner, actions);
        if (driver_) {
            driver_->observe(view_);
            actions.clear();
            driver_->chooseActions(view_, actions);
        }
        if (state_.offlineRun)
            state_.offlineRun->game->render();
    }

    // 5. Actions.
    FrameRequests requests;
    handleUIActions(actions, requests);
    actions.clear();
    markSection("rendering");

    // 6. Idle step.
    idleCallback();

    // 7. Requests and completions.
    carryOutRequests(requests);
}

void MainLoopContext::idleStep()
{
    OfflineRun& run = *state_.offlineRun;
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
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - clock.frameStart).count()) /
        1e9;
    if (clock.framePeriod > elapsed) {
        clock.clock->sleepMilliseconds(static_cast<long long>((clock.framePeriod - elapsed) * 1000));
        // The schedule is held by frameStart, not by when the sleep ended.
        clock.frameStart += std::chrono::nanoseconds(static_cast<long long>(clock.framePeriod * 1e9));
    } else {
        clock.frameStart = clock.clock->now();
    }
    view_.sectionTimer().nextFrame();
    view_.sectionTimer().mark("start adjust", clock);
}

void MainLoopContext::handleUIActions(std::vector<UIAction>& actions, FrameRequests& requests)
{
    for (const UIAction& action : actions) {
        if (std::holds_alternative<ClearCredentialsAction>(action)) {
            std::filesystem::path path = std::filesystem::path(state_.dataDirectory) / "credentials.bin";
            std::error_code error;
            if (!std::filesystem::remove(path, error) && error)
                throw std::filesystem::filesystem_error("remove", path, error);
        } else if (std::holds_alternative<QuitAction>(action)) {
            state_.quit = true;
        } else if (std::holds_alternative<ToggleFullscreenAction>(action)) {
            state_.app->toggleFullscreen();
        } else if (const auto* set = std::get_if<SetFullscreenAction>(&action)) {
            state_.app->setFullscreen(set->fullscreen);
        }
    }

    if (state_.offlineRun) {
        OfflineRun& run = *state_.offlineRun;
        for (const UIAction& action : actions) {
            if (std::holds_alternative<EndGameNowAction>(action)) {
                run.game->endNow();
            } else if (const auto* inject = std::get_if<InjectOrderAction>(&action)) {
                run.game->injectOrder(inject->order);
            } else if (std::holds_alternative<ReturnToLobbyAction>(action) ||
                       std::holds_alternative<AbandonGameAction>(action)) {
                GameResult result;
                run.game->result(result);
                if (run.replayCheck) {
                    requests.replayFinished = true;
                    if (!run.replayCheck->endFrame || static_cast<uint32_t>(*run.replayCheck->endFrame) == result.frame)
                        requests.finishedResult = result;
                } else {
                    requests.tutorialFinished = true;
                    requests.finishedResult = result;
                }
            }
        }
        return;
    }

    // The main menu.
    for (const UIAction& action : actions) {
        if (const auto* replay = std::get_if<ReplayRecordingAction>(&action)) {
            requests.startRequest = ReplayRequest{replay->index};
        } else if (std::holds_alternative<RefreshRecordingsAction>(action)) {
            reloadRecordings();
        } else if (const auto* play = std::get_if<PlayTutorialAction>(&action)) {
            state_.progress.attempts[play->tutorialIndex] += 1;
            saveTutorialProgress(state_.dataDirectory, state_.progress);
            requests.startRequest = TutorialRequest{play->tutorialIndex};
        } else if (const auto* skip = std::get_if<SkipTutorialAction>(&action)) {
            state_.progress.states[skip->tutorialIndex] = Skipped;
            saveTutorialProgress(state_.dataDirectory, state_.progress);
        }
    }
}

void MainLoopContext::reloadRecordings()
{
    state_.recordings = loadRecordings(state_.dataDirectory);
    state_.recordingRecords.clear();
    for (const Recording& recording : state_.recordings)
        state_.recordingRecords.push_back(recording.info());
}

void MainLoopContext::carryOutRequests(FrameRequests& requests)
{
    if (requests.startRequest) {
        assertCondition("is_offline", !state_.offlineRun);
        if (const auto* replay = std::get_if<ReplayRequest>(&*requests.startRequest)) {
            if (replay->index >= 0 && replay->index < static_cast<int>(state_.recordings.size()))
                startReplay(state_.recordings[static_cast<size_t>(replay->index)]);
        } else if (const auto* tutorial = std::get_if<TutorialRequest>(&*requests.startRequest)) {
            startTutorial(tutorial->tutorialIndex);
        }
        return;
    }
    if (state_.offlineRun)
        endOfflineRun(requests);
}

void MainLoopContext::startTutorial(uint16_t index)
{
    const std::shared_ptr<IGame>& game = state_.games.lookup(tutorialGameName);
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
    state_.offlineRun = std::make_unique<OfflineRun>();
    OfflineRun& run = *state_.offlineRun;
    run.game = game->createRunningGame(GameStartInfo(state_.app, state_.fonts, 0, offlineFramePeriodMicros,
                                                     config.delayFrames, settings, record.slots, record.names,
                                                     false));
    run.playerSlots = record.slots;
    run.localIndex = 0;
    run.orderSource = std::make_unique<ReplayOrderSource>(&recording, 0, static_cast<int>(record.slots.size()),
                                                          config.delayFrames);
    run.replayCheck = std::make_unique<ReplayCheck>();
    run.replayCheck->delayFrames = config.delayFrames;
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
        if (result && !result->teamScores.empty() && !result->teamScores[0].empty() && result->teamScores[0][0] > 0) {
            state_.progress.states[*run.tutorialIndex] = Completed;
            saveTutorialProgress(state_.dataDirectory, state_.progress);
        }
        state_.offlineRun.reset();
    } else if (run.replayCheck && requests.replayFinished) {
        if (run.replayCheck->expectedResult && requests.finishedResult) {
            GameResult expected;
            decodeGameResult(*run.replayCheck->expectedResult, expected);
            if (!sameResult(expected, *requests.finishedResult))
                throw std::runtime_error("Result does not match expected result.");
        }
        state_.offlineRun.reset();
    }
}

void runMainLoop(std::shared_ptr<SDL3App> app, std::shared_ptr<Fonts> fonts, std::unique_ptr<IUI> ui,
                 std::string lobbyHost, uint16_t basePort, ITransportLayer* transport, std::string dataDirectory,
                 std::string randomCredentialsDirectory, AppDriver* driver, bool unthrottled)
{
    std::unique_ptr<MainLoopContext> context =
        MainLoopContext::create(std::move(app), std::move(fonts), std::move(ui), std::move(lobbyHost), basePort,
                                transport, std::move(dataDirectory), std::move(randomCredentialsDirectory), driver,
                                unthrottled);
    while (!context->quit())
        context->runOneFrame();
}
