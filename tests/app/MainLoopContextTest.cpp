/*
 * Tests MainLoopContext frame by frame, using a headless app, a logging UI, a logging driver, a
 * logging order source and a fake clock. All of them append to one CallLog, so the order of steps
 * within a frame can be checked. The fixture builds the context in SetUp. installRun places an
 * offline run straight into the context state, as a tutorial or as a replay with a ReplayCheck.
 * The tests cover the step order and timed sections of menu and game frames, stall counting, quit
 * and lobby actions, tutorial progress written to the data folder, replay result checks and
 * refusals, frame pacing against the fake clock, and how a frame behaves when drawing throws.
 */
#include <algorithm>

#include <gtest/gtest.h>
#include <imgui.h>

#include "AppFixture.h"
#include "ErrorOf.h"
#include "FakeClock.h"
#include "FrameLogFakes.h"
#include "GameBuilders.h"
#include "GameConfig.h"
#include "GameStartInfo.h"
#include "MainLoopContext.h"

namespace {

class MainLoopContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The app is built over the test data folder, so tutorial progress and images are read
        // from and written to that folder.
        app = makeHeadlessApp(data);
        auto ui = std::make_unique<LoggingUI>(log);
        // The UI is moved into the context below, so a raw pointer is kept first for tests that
        // set onDraw.
        this->ui = ui.get();
        context = MainLoopContext::create(app, nullptr, std::move(ui), "127.0.0.1", 6567, nullptr, data.dir().string(),
                                          "", &driver, false, clock);
    }

    // Starts an offline run of a logging game, as a tutorial or (with a check) a replay.
    LoggingRunningGame& installRun(std::unique_ptr<ReplayCheck> check = nullptr)
    {
        // The GameStartInfo arguments are given in the same order as in recordSkyvanesDuel: app,
        // fonts, player index, frame period, delay, settings, slots, names and a flag. Here the
        // delay is 2 frames.
        auto run = std::make_unique<OfflineRun>();
        auto game = std::make_unique<LoggingRunningGame>(
            GameStartInfo(app, nullptr, 0, 16666, 2, GameSettings{}, {0}, {"player 1"}, false), log);
        LoggingRunningGame& ref = *game;
        run->game = std::move(game);
        run->playerSlots = {0};
        auto source = std::make_unique<LoggingOrderSource>(log);
        // The raw pointer is kept before the move so tests can switch source->ready.
        this->source = source.get();
        run->orderSource = std::move(source);
        // A run with a check is a replay. Otherwise tutorialIndex 1 makes it tutorial 1, which is
        // the key the tutorial test looks up in the stored states.
        if (check)
            run->replayCheck = std::move(check);
        else
            run->tutorialIndex = std::make_unique<uint16_t>(1);
        context->state().offlineRun = std::move(run);
        return ref;
    }

    std::vector<std::string> timedSections()
    {
        std::vector<std::string> names;
        // The names are sorted, so the comparison does not depend on how sections() orders them.
        for (const auto& [name, window] : context->view().timings().sections())
            names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are constructed in declaration order. log must come before driver, which keeps a
    // reference to it, and data must come before app, which SetUp builds from it.
    TestDataFolder data;
    FakeClock clock;
    CallLog log;
    LoggingDriver driver{log};
    std::shared_ptr<SDL3App> app;
    LoggingUI* ui = nullptr;
    LoggingOrderSource* source = nullptr;
    std::unique_ptr<MainLoopContext> context;
};

TEST_F(MainLoopContextTest, MainMenuFrameDrawsAndTimesOnlyItsSections)
{
    context->runOneFrame();
    // A menu frame makes no game or source calls, only drawing and the two driver steps.
    EXPECT_EQ(log, (CallLog{"ui.draw", "driver.observe", "driver.chooseActions"}));
    // "simulation" is timed only when a game runs, as the next test shows.
    EXPECT_EQ(timedSections(), (std::vector<std::string>{"events", "rendering", "start adjust", "ui checks"}));
    EXPECT_EQ(context->view().mode(), Offline);
    EXPECT_FALSE(context->quit());
}

TEST_F(MainLoopContextTest, OfflineRunFrameRunsStepsInOrder)
{
    context->runOneFrame();  // takes the window's start-up events
    // Clearing the log after the start-up frame leaves only the calls made by the frame under
    // test.
    log.clear();
    installRun();
    // A user event is pushed so that the game frame has an event to pass to game.handleEvent.
    SDL_Event event{};
    event.type = SDL_EVENT_USER;
    SDL_PushEvent(&event);
    context->runOneFrame();
    EXPECT_EQ(log,
              (CallLog{"game.handleEvent", "game.update", "ui.draw", "driver.observe", "driver.chooseActions",
                       "game.render", "game.takeLocalOrders", "source.exchange", "game.frameAdvance"}));
    EXPECT_EQ(timedSections(),
              (std::vector<std::string>{"events", "rendering", "simulation", "start adjust", "ui checks"}));
    EXPECT_EQ(context->view().mode(), OfflineGame);
    // One frameAdvance moves the view's current frame from 0 to 1.
    EXPECT_EQ(context->view().currentFrame(), 1u);
}

TEST_F(MainLoopContextTest, StalledStepsAreCountedAndClearedByTheNextFrame)
{
    installRun();
    // While the source is not ready, each frame counts one more stalled frame: 10 frames give 10.
    // The first frame with the source ready resets the count to 0.
    source->ready = false;
    for (int i = 0; i < 10; ++i)
        context->runOneFrame();
    EXPECT_EQ(context->view().stalledFrames(), 10);
    source->ready = true;
    context->runOneFrame();
    EXPECT_EQ(context->view().stalledFrames(), 0);
}

TEST_F(MainLoopContextTest, QuitActionSetsTheQuitFlag)
{
    // driver.next holds the actions the logging driver hands back from chooseActions on the next
    // frame.
    driver.next = {QuitAction{}};
    context->runOneFrame();
    EXPECT_TRUE(context->quit());
}

TEST_F(MainLoopContextTest, TutorialCountsAsCompletedOnlyWithAPositiveFirstScore)
{
    // Each pass installs a fresh run on the same context. Leaving with score 0 stores no state for
    // tutorial 1; leaving with 5 stores it.
    for (int64_t score : {0, 5}) {
        LoggingRunningGame& game = installRun();
        game.score = score;
        driver.next = {ReturnToLobbyAction{}};
        context->runOneFrame();
        EXPECT_FALSE(context->state().offlineRun) << score;
        TutorialProgress stored = loadTutorialProgress(data.dir().string());
        EXPECT_EQ(stored.states.count(1), score > 0 ? 1u : 0u) << score;
    }
}

TEST_F(MainLoopContextTest, ReplayIsVerifiedAgainstItsRecordedResult)
{
    struct Case {
        uint64_t recordedChecksum;
        bool matches;
    };
    // The fake game reports checksum 77, so a recorded 77 must verify and 78 must not.
    for (Case c : {Case{77, true}, Case{78, false}}) {
        auto check = std::make_unique<ReplayCheck>();
        check->delayFrames = 2;
        check->endFrame = 5;
        check->expectedResult = encodeGameResult(GameResult{5, {{0}}, c.recordedChecksum});
        LoggingRunningGame& game = installRun(std::move(check));
        game.checksum = 77;
        // The replay ends itself when the current frame plus the delay reaches the end frame.
        for (int i = 0; i < 8; ++i)
            context->runOneFrame();
        // Eight frames run, yet the game stays at frame 5 and endNow is logged exactly once, so
        // extra frames after the end do not call it again.
        EXPECT_EQ(game.currentFrame(), 5u);
        EXPECT_EQ(std::count(log.begin(), log.end(), "game.endNow"), 1);
        // The comparison happens when the finished replay is left.
        driver.next = {AbandonGameAction{}};
        if (c.matches) {
            context->runOneFrame();
            EXPECT_FALSE(context->state().offlineRun);
        } else {
            EXPECT_EQ(errorOf([&] { context->runOneFrame(); }), "Result does not match expected result.")
                << "a differing checksum must not verify";
            context->state().offlineRun.reset();
        }
        // Clearing the log keeps the endNow count of the next case to that case alone.
        log.clear();
    }
}

TEST_F(MainLoopContextTest, ReplayLeftBeforeItsEndIsNotCompared)
{
    auto check = std::make_unique<ReplayCheck>();
    check->delayFrames = 2;
    check->endFrame = 500;
    check->expectedResult = encodeGameResult(GameResult{500, {{0}}, 1});
    // With the recorded end at 500, leaving after one frame ends the replay before its recorded
    // end, so no comparison is made and leaving does not throw.
    installRun(std::move(check));
    context->runOneFrame();
    driver.next = {ReturnToLobbyAction{}};
    context->runOneFrame();
    EXPECT_FALSE(context->state().offlineRun);
}

TEST_F(MainLoopContextTest, ReplayThatEndsByItselfElsewhereThanRecordedIsAMismatch)
{
    auto check = std::make_unique<ReplayCheck>();
    check->delayFrames = 2;
    check->endFrame = 500;
    check->expectedResult = encodeGameResult(GameResult{500, {{0}}, 0});
    LoggingRunningGame& game = installRun(std::move(check));
    // The fake game finishes by itself at frame 3, far before the recorded 500. Leaving then
    // compares the results and throws.
    game.endFrame_ = 3;
    for (int i = 0; i < 8; ++i)
        context->runOneFrame();
    ASSERT_TRUE(game.isFinishedAfterDelay());
    driver.next = {ReturnToLobbyAction{}};
    EXPECT_THROW(context->runOneFrame(), std::runtime_error);
}

TEST_F(MainLoopContextTest, RecordingsThatCannotBeReplayedAreRefusedBeforeTheGameIsBuilt)
{
    GameConfig config;
    config.type = coopChallenge(0);
    struct Case {
        std::vector<uint16_t> slots;
        std::vector<std::string> names;
        uint8_t delay;
        const char* error;
    };
    // Each case breaks one rule for a coopChallenge(0) recording: no players, names and slots of
    // different lengths, a delay of 0, and a slot the map lacks.
    const Case cases[] = {
        {{}, {}, 15, "Failed to load recording, recording has no players"},
        {{0}, {"a", "b"}, 15, "Failed to load recording, player lists differ in length"},
        {{0}, {"a"}, 0, "Failed to load recording, delay frames must be at least 1"},
        {{7}, {"a"}, 15, "Failed to load recording, player slot 7 is not on the map"},
    };
    for (const Case& c : cases) {
        config.delayFrames = c.delay;
        GameRecord record;
        record.gameConfig = encodeGameConfig(config);
        record.slots = c.slots;
        record.names = c.names;
        Recording recording({}, record);
        EXPECT_EQ(errorOf([&] { context->startReplay(recording); }), c.error);
        // A refused recording leaves no offline run behind.
        EXPECT_FALSE(context->state().offlineRun);
    }
}

TEST_F(MainLoopContextTest, PlayingATutorialCountsTheAttemptBeforeItStarts)
{
    TutorialProgress progress;
    // With 2 attempts stored for tutorial 2, handling the play action writes 3 to disk while
    // handling the action, and also returns a start request for tutorial 2.
    progress.attempts[2] = 2;
    context->state().progress = progress;
    std::vector<UIAction> actions{PlayTutorialAction{2}};
    FrameRequests requests;
    context->handleUIActions(actions, requests);
    EXPECT_EQ(loadTutorialProgress(data.dir().string()).attempts.at(2), 3);
    ASSERT_TRUE(requests.startRequest);
    EXPECT_EQ(std::get<TutorialRequest>(*requests.startRequest).tutorialIndex, 2);
}

TEST_F(MainLoopContextTest, PacingHoldsTheScheduleAndResetsAfterALateFrame)
{
    FrameClock& frameClock = context->state().frameClock;
    auto start = frameClock.frameStart;
    // Only 66 µs of the period have passed, so pacing sleeps 16 whole milliseconds.
    clock.advance(std::chrono::microseconds(66));
    context->paceFrame();
    ASSERT_EQ(clock.sleeps.size(), 1u);
    EXPECT_EQ(clock.sleeps[0], 16);
    // frameStart moves by exactly one period, not to the wake-up time, so the schedule does not
    // drift.
    EXPECT_EQ(frameClock.frameStart - start, std::chrono::nanoseconds(16666666));
    // The sleep ended on time, 0.6 ms before the new period starts.
    EXPECT_NEAR(context->view().timings().sections().at("start adjust").back(), -0.04, 0.005);

    // This puts the clock 20 ms past frameStart, more than a full period late.
    clock.advance(std::chrono::milliseconds(20) + (frameClock.frameStart - clock.now()));
    context->paceFrame();
    // A late frame causes no sleep, and frameStart restarts from now instead of trying to catch
    // up.
    EXPECT_EQ(clock.sleeps.size(), 1u);
    EXPECT_EQ(frameClock.frameStart, clock.now());
}

TEST_F(MainLoopContextTest, AnErrorWhileDrawingStillEndsTheFrame)
{
    // The draw throws with a window begun and an ID pushed. The hand-made frame after it can only
    // begin and end cleanly if the failed frame was still closed.
    ui->onDraw = [](std::vector<UIAction>&) {
        ImGui::Begin("half drawn");
        ImGui::PushID("left open");
        throw std::runtime_error("drawing failed");
    };
    EXPECT_THROW(context->runOneFrame(), std::runtime_error);
    // The next frame begins and ends without complaint from Dear ImGui.
    app->beginFrame({0, 0, 0});
    ImGui::Begin("after");
    ImGui::End();
    app->endFrame();
}

TEST_F(MainLoopContextTest, AQuitTakenByAFrameThatFailsIsStillRequested)
{
    context->runOneFrame();  // takes the window's start-up events
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    // The quit event is queued before a frame whose draw throws.
    ASSERT_TRUE(SDL_PushEvent(&quit));
    ui->onDraw = [](std::vector<UIAction>&) { throw std::runtime_error("drawing failed"); };
    EXPECT_THROW(context->runOneFrame(), std::runtime_error);
    // The quit is taken from the queue by the failing frame, yet it must still reach the app's
    // quit flag.
    EXPECT_FALSE(SDL_HasEvent(SDL_EVENT_QUIT)) << "the failing frame took the quit";
    EXPECT_TRUE(app->quitRequested());
}

// Builds its own context without the fixture so that a folder that does not exist can be passed as
// the random credentials folder. ConnectAction makes the frame read it, and the error names the
// option, the path and the system message.
TEST(MainLoopContextConnect, AMissingRandomCredentialsFolderIsAnErrorNamingTheOptionAndTheFolder)
{
    TestDataFolder data;
    CallLog log;
    LoggingDriver driver{log};
    FakeClock clock;
    const std::string missing = (data.dir().path() / "no such folder").string();
    std::unique_ptr<MainLoopContext> context =
        MainLoopContext::create(makeHeadlessApp(data), nullptr, std::make_unique<LoggingUI>(log), "127.0.0.1", 6567,
                                nullptr, data.dir().string(), missing, &driver, /*unthrottled=*/false, clock);
    driver.next = {ConnectAction{}};
    EXPECT_EQ(errorOf([&] { context->runOneFrame(); }),
              "Cannot read the folder given to --random-credentials-from: " + missing + " (No such file or directory)");
}

TEST(MainLoopContextCreate, MissingBannerIsAnErrorNamingTheFile)
{
    TestDataFolder data;
    // With the banner image removed, create itself throws. find is used because the full message
    // may hold more text around the file name.
    std::filesystem::remove(data.dir().path() / "banner.png");
    auto app = makeHeadlessApp(data);
    CallLog log;
    const std::string error = errorOf([&] {
        MainLoopContext::create(app, nullptr, std::make_unique<LoggingUI>(log), "", 0, nullptr, data.dir().string(), "",
                                nullptr, true);
    });
    EXPECT_NE(error.find("Failed to load image: " + data.folder() + "banner.png"), std::string::npos) << error;
}

}  // namespace
