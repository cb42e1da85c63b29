/*
 * Checks replay verification from start to end with the real UI and main loop. Games are recorded
 * with the helper recordGame, or with recordSkyvanesDuel, which steps two clients in lockstep as a
 * server would. The replay method writes the recording as the only file under a new data folder
 * and runs frames until ReplayDriver has opened the recording from the menu, played it and left.
 * The tests compare the result at leaving with the recorded one. They also check that changed
 * reported results raise "Result does not match expected result.", that replays left early or
 * ended by the viewer are not compared, and what lines the event log gets.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "AllGames.h"
#include "AppDriver.h"
#include "ErrorOf.h"
#include "EventLog.h"
#include "Fonts.h"
#include "GameBuilders.h"
#include "GameConfig.h"
#include "GameRecord.h"
#include "GameResult.h"
#include "GameStartInfo.h"
#include "GameTitles.h"
#include "GlintmarchRecorder.h"
#include "IAppState.h"
#include "IGame.h"
#include "IRunningGame.h"
#include "LocalOnlyOrderSource.h"
#include "MainLoopContext.h"
#include "Recording.h"
#include "RecordingFiles.h"
#include "SDL3App.h"
#include "SimulationStep.h"
#include "StartRecords.h"
#include "TempDir.h"
#include "UI.h"
#include "skyvanes/SkyvanesOrders.h"

namespace {

// Caps both the recording steps in recordSkyvanesDuel and the frames a replay may take, so a game
// that never ends fails the test instead of hanging.
constexpr int frameLimit = 3000;

// A two-player Skyvanes duel as the game server would record it: every player's bytes per
// step, each client local for its own player, reported by both with the same result.
RecordedGame recordSkyvanesDuel()
{
    constexpr size_t players = 2;
    constexpr uint8_t delay = 10;
    GameRegistry registry = makeGameRegistry();
    const std::shared_ptr<IGame>& game = registry.lookup(skyvanesTitle);
    GameConfig config;
    config.gameName = skyvanesTitle;
    config.type = gameTypeFromSettings(game->makeDefaultSettings());
    config.delayFrames = delay;
    config.maxPlayers = players;
    const std::vector<uint16_t> slots{0, 1};
    const std::vector<std::string> names{"player 1", "player 2"};
    std::vector<std::unique_ptr<IRunningGame>> clients;
    // Each client is created for its own player index, with no app and no fonts.
    for (size_t i = 0; i < players; ++i)
        clients.push_back(
            game->createRunningGame(GameStartInfo(nullptr, nullptr, static_cast<int>(i), framePeriodMicros, delay,
                                                  game->resolveSettings(config.type), slots, names, false)));
    // Thrust and turns by turns, a lock search now and then and a shot between them.
    auto script = [](size_t player, uint32_t step) -> PlayerOrders {
        // Player 1 runs 37 steps ahead of player 0. Orders come only on every ninth phase. For
        // example, phase 36 gives thrust and lock; phase 45 gives thrust, turn left and fire,
        // since 45/45 is odd and 45 % 18 is 9.
        const uint32_t phase = step + 37 * static_cast<uint32_t>(player);
        if (phase % 9 != 0)
            return {};
        uint8_t byte = (phase / 45) % 2 ? thrustBit | turnLeftBit : thrustBit;
        if (phase % 36 == 0)
            byte |= lockBit;
        if (phase % 18 == 9)
            byte |= fireBit;
        return {byte};
    };
    std::vector<PackedFrameOrders> frames;
    std::vector<std::vector<PlayerOrders>> sent(players);
    // Recording stops when client 0 is finished after its delay, or at frameLimit.
    for (uint32_t step = 0; step < frameLimit && !clients[0]->isFinishedAfterDelay(); ++step) {
        PackedFrameOrders packed;
        for (size_t i = 0; i < players; ++i) {
            // A finished client sends empty orders. Each step's orders for every player are also
            // packed into that step's frame.
            sent[i].push_back(clients[i]->isFinished() ? PlayerOrders{} : script(i, step));
            packPlayerOrders(sent[i].back(), packed);
        }
        frames.push_back(std::move(packed));
        for (size_t i = 0; i < players; ++i) {
            FrameOrders orders(players);
            // Every client gets all players' orders from delay steps back; for example, at step 10
            // it gets those sent at step 0. Before that the orders are empty. Its own orders for
            // this step go in as the second argument.
            if (step >= delay)
                for (size_t j = 0; j < players; ++j)
                    orders[j] = sent[j][step - delay];
            clients[i]->frameAdvance(orders, sent[i].back());
        }
    }
    GameResult result;
    clients[0]->result(result);
    GameResult other;
    clients[1]->result(other);
    // Both clients must reach the same encoded result, because both reports are stored as the
    // reported results.
    EXPECT_EQ(encodeGameResult(other), encodeGameResult(result));
    GameRecord record;
    record.gameConfig = encodeGameConfig(config);
    record.completed = true;
    record.ids = {PlayerId(8, 0x5A), PlayerId(8, 0x5B)};
    record.names = names;
    record.slots = slots;
    record.reportedResults = {encodeGameResult(result), encodeGameResult(result)};
    Recording recording(frames, record);
    size_t framesWithOrders = 0;
    // Counts frames for which playerOrders(n, 1) is not empty. The duel test requires more than
    // 10.
    for (int n = 0; n < static_cast<int>(frames.size()); ++n)
        framesWithOrders += recording.playerOrders(n, 1).empty() ? 0 : 1;
    return {std::move(recording), result, framesWithOrders};
}

// Loads the recordings from the main menu, replays the first one and leaves it when it
// is over, or at leaveAtFrame if that comes first. With endNowAtFrame it presses "End game
// now" at that frame and leaves once the game is over.
class ReplayDriver : public AppDriver {
public:
    explicit ReplayDriver(std::optional<uint32_t> leaveAtFrame = std::nullopt,
                          std::optional<uint32_t> endNowAtFrame = std::nullopt)
        : leaveAtFrame_(leaveAtFrame), endNowAtFrame_(endNowAtFrame)
    {
    }

    void observe(IAppState&) override {}

    // In the menu the first call refreshes the recordings and the next call starts recording 0,
    // noting how many are listed. In game, it presses "End game now" once when that frame is
    // reached, and otherwise leaves once, either at leaveAtFrame or when the game is over. The
    // result is copied at the moment of leaving.
    void chooseActions(IAppState& app, std::vector<UIAction>& actions) override
    {
        if (!app.isInGame()) {
            if (!refreshed_) {
                refreshed_ = true;
                actions.push_back(RefreshRecordingsAction{});
            } else if (!started_) {
                started_ = true;
                recordingsListed_ = app.recordings().size();
                actions.push_back(ReplayRecordingAction{0});
            }
            return;
        }
        // Updated on every in-game call, so it reflects the game that was left.
        replayed_ = app.isReplay();
        if (endNowAtFrame_ && !endedNow_ && app.currentFrame() >= *endNowAtFrame_) {
            endedNow_ = true;
            actions.push_back(EndGameNowAction{});
            // Returning here means ending and leaving never happen in the same call, so leaving
            // waits until the game reports it is over.
            return;
        }
        const bool leaveEarly = leaveAtFrame_ && app.currentFrame() >= *leaveAtFrame_;
        if (!left_ && (leaveEarly || app.isGameOver())) {
            left_ = true;
            app.runningGame()->result(resultWhenLeaving_);
            actions.push_back(ReturnToLobbyAction{});
        }
    }

    bool left() const { return left_; }
    bool replayed() const { return replayed_; }
    size_t recordingsListed() const { return recordingsListed_; }
    const GameResult& resultWhenLeaving() const { return resultWhenLeaving_; }

private:
    std::optional<uint32_t> leaveAtFrame_;
    std::optional<uint32_t> endNowAtFrame_;
    bool endedNow_ = false;
    bool refreshed_ = false;
    bool started_ = false;
    bool replayed_ = false;
    bool left_ = false;
    size_t recordingsListed_ = 0;
    GameResult resultWhenLeaving_;
};

class ReplayVerificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dummy video driver lets SDL create its window without a display.
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
        app = std::make_shared<SDL3App>("Brassvale test", 640, 480, true, false, BRASSVALE_SOURCE_DIR "/data/");
        fonts = std::make_shared<Fonts>(false, 1.0f, BRASSVALE_SOURCE_DIR "/data/");
    }

    // Writes the recording as the only one under a fresh data directory and replays it
    // through the main loop until the driver has left it; the loop's error propagates.
    void replay(const Recording& recording, ReplayDriver& driver)
    {
        // A new directory each time makes this recording the only one, which is what
        // recordingsListed() == 1 checks.
        TempDir dataDirectory;
        // The lobby client makes this folder when it starts.
        std::filesystem::create_directories(dataDirectory.path() / "recordings");
        writeRecordingFile(dataDirectory.path(), 1, recording.serialize());
        context = MainLoopContext::create(app, fonts, std::make_unique<UI>(fonts), "127.0.0.1", 6567, nullptr,
                                          dataDirectory.string(), "", &driver, true);
        int frames = 0;
        // Stops once the driver has left and the view is back to Offline. Reaching frameLimit
        // instead fails the EXPECT_LT below.
        while (frames < frameLimit && !(driver.left() && context->view().mode() == Offline)) {
            context->runOneFrame();
            ++frames;
        }
        EXPECT_LT(frames, frameLimit) << "the replay did not end";
    }

    // Keeps the recorded frames and info but replaces the reported results with one copy of blob
    // per player id.
    static Recording withReportedResult(const Recording& recording, std::vector<uint8_t> blob)
    {
        GameRecord record = recording.info();
        record.reportedResults.assign(record.ids.size(), blob);
        return Recording(std::vector<PackedFrameOrders>(recording.chunks().begin(), recording.chunks().end()), record);
    }

    std::shared_ptr<SDL3App> app;
    std::shared_ptr<Fonts> fonts;
    std::unique_ptr<MainLoopContext> context;
};

TEST_F(ReplayVerificationTest, ReplayOfARecordedGameMatchesItsReportedResult)
{
    const GameToRecord games[] = {
        digDownTutorialGame(),
        // Ended by the player long before its time limit: the replay must end at the same frame.
        {"astral steps ended early", coopChallenge(0), 15, {{0, "70,188 dig_down"}, {200, "100,188 bridge"}}, 700},
    };
    for (const GameToRecord& game : games) {
        SCOPED_TRACE(game.name);
        RecordedGame recorded = recordGame(app, fonts, game);
        ASSERT_GT(recorded.framesWithOrders, 0u);
        if (game.endNowAtFrame) {
            // A game ended by "End game now" ends delay frames later; for example, pressed at 700
            // with a delay of 15, the result frame is 715.
            EXPECT_EQ(recorded.result.frame, *game.endNowAtFrame + game.delayFrames);
        }
        ReplayDriver driver;
        // The loop's comparison throws on a mismatch, so ASSERT_NO_THROW is the check that the
        // result matched.
        ASSERT_NO_THROW(replay(recorded.recording, driver));
        EXPECT_EQ(driver.recordingsListed(), 1u);
        EXPECT_TRUE(driver.replayed());
        EXPECT_EQ(driver.resultWhenLeaving().frame, recorded.result.frame);
        EXPECT_EQ(driver.resultWhenLeaving().teamScores, recorded.result.teamScores);
        EXPECT_EQ(driver.resultWhenLeaving().stateChecksum, recorded.result.stateChecksum);
        EXPECT_EQ(context->view().mode(), Offline);
    }
}

TEST_F(ReplayVerificationTest, ReplayWithATamperedReportedResultFailsAtItsEnd)
{
    RecordedGame recorded = recordGame(app, fonts, digDownTutorialGame());
    ASSERT_GT(recorded.result.teamScores.at(0).at(0), 0);

    std::vector<uint8_t> flippedChecksum = encodeGameResult(recorded.result);
    // The asserts after the decode confirm that this byte changes only the state checksum, not the
    // scores or the frame.
    flippedChecksum[flippedChecksum.size() - 3] ^= 0xFF;
    GameResult decoded;
    ASSERT_TRUE(decodeGameResult(flippedChecksum, decoded));
    ASSERT_NE(decoded.stateChecksum, recorded.result.stateChecksum);
    ASSERT_EQ(decoded.teamScores, recorded.result.teamScores);
    ASSERT_EQ(decoded.frame, recorded.result.frame);
    GameResult moreExited = recorded.result;
    // Each tampering changes one field of the result, so any single field that differs must fail
    // the check.
    moreExited.teamScores[0][0] += 1;
    GameResult laterExit = recorded.result;
    laterExit.teamScores[0][1] -= 16;
    // The replay ends by its own rules before this recorded end, or is ended by the
    // replay at it before its own end: either way its result differs.
    GameResult laterEnd = recorded.result;
    laterEnd.frame += 100;
    GameResult earlierEnd = recorded.result;
    earlierEnd.frame -= 100;
    struct Tampering {
        const char* name;
        std::vector<uint8_t> blob;
    };
    const Tampering tamperings[] = {
        {"one byte of the checksum flipped", flippedChecksum},
        {"one more marchling exited", encodeGameResult(moreExited)},
        {"exit one frame later", encodeGameResult(laterExit)},
        {"recorded end 100 frames after the game's own end", encodeGameResult(laterEnd)},
        {"recorded end 100 frames before the game's own end", encodeGameResult(earlierEnd)},
    };
    for (const Tampering& tampering : tamperings) {
        SCOPED_TRACE(tampering.name);
        ReplayDriver driver;
        // The error comes when the replay is left at its end, which is why the driver has always
        // left.
        EXPECT_EQ(errorOf([&] { replay(withReportedResult(recorded.recording, tampering.blob), driver); }),
                  "Result does not match expected result.");
        EXPECT_TRUE(driver.left());
    }
}

// A server may record fewer or more results than players; the replay is checked against
// the result the reported ones agree on, if any.
TEST_F(ReplayVerificationTest, ReportedResultsOfAnyCountAreCheckedByTheirAgreedResult)
{
    RecordedGame recorded = recordGame(app, fonts, digDownTutorialGame());
    const std::vector<uint8_t> right = encodeGameResult(recorded.result);
    GameResult wrong = recorded.result;
    wrong.stateChecksum ^= 1;
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> reported;
        bool matches;
    };
    // With no reported results there is nothing to compare against and the replay passes. Two
    // equal correct reports pass. An empty report next to a wrong one fails.
    const Case cases[] = {
        {"none", {}, true},
        {"two that agree", {right, right}, true},
        {"an empty one and a wrong one", {{}, encodeGameResult(wrong)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRecord record = recorded.recording.info();
        record.reportedResults = c.reported;
        const Recording recording(
            std::vector<PackedFrameOrders>(recorded.recording.chunks().begin(), recorded.recording.chunks().end()),
            record);
        ReplayDriver driver;
        if (c.matches)
            EXPECT_NO_THROW(replay(recording, driver));
        else
            EXPECT_THROW(replay(recording, driver), std::runtime_error);
        // The replay is played and left in every case; only whether leaving throws differs.
        EXPECT_TRUE(driver.replayed());
        EXPECT_TRUE(driver.left());
    }
}

TEST_F(ReplayVerificationTest, RecordedSkyvanesDuelReplaysToItsResultAndATamperedOneFails)
{
    const RecordedGame recorded = recordSkyvanesDuel();
    ASSERT_GT(recorded.framesWithOrders, 10u);
    // One ship shot the other down before the time was up.
    ASSERT_LT(recorded.result.frame, 10800u);
    ASSERT_EQ(recorded.result.teamScores.size(), 2u);

    ReplayDriver driver;
    ASSERT_NO_THROW(replay(recorded.recording, driver));
    EXPECT_TRUE(driver.replayed());
    EXPECT_EQ(encodeGameResult(driver.resultWhenLeaving()), encodeGameResult(recorded.result));

    std::vector<uint8_t> flippedChecksum = encodeGameResult(recorded.result);
    // Flips the lowest bit of the last byte of the encoded result, which the replay must catch.
    flippedChecksum[flippedChecksum.size() - 1] ^= 0x01;
    ReplayDriver tampered;
    EXPECT_EQ(errorOf([&] { replay(withReportedResult(recorded.recording, flippedChecksum), tampered); }),
              "Result does not match expected result.");
    EXPECT_TRUE(tampered.left());
}

TEST_F(ReplayVerificationTest, ReplayLeftBeforeItsRecordedEndIsNotCompared)
{
    RecordedGame recorded = recordGame(app, fonts, digDownTutorialGame());
    GameResult wrong = recorded.result;
    wrong.stateChecksum ^= 1;
    // Left at once: while the event poll stalls, the watchdog may run many steps in one frame.
    ReplayDriver driver(1);
    // The wrong reported checksum never gets compared, because leaving at frame 1 comes before the
    // recorded end.
    ASSERT_NO_THROW(replay(withReportedResult(recorded.recording, encodeGameResult(wrong)), driver));
    EXPECT_TRUE(driver.left());
    EXPECT_LT(driver.resultWhenLeaving().frame, recorded.result.frame);
    EXPECT_EQ(context->view().mode(), Offline);
}

TEST_F(ReplayVerificationTest, ReplayEndedByTheViewerBeforeItsRecordedEndEndsQuietly)
{
    RecordedGame recorded = recordGame(app, fonts, digDownTutorialGame());
    TempDir logDirectory;
    const std::filesystem::path logFile = logDirectory.path() / "events.jsonl";
    // With the log open, a replay the viewer ends before its recorded end must write no
    // verification event, so the file stays empty.
    ASSERT_TRUE(openEventLog(logFile.string()));

    ReplayDriver driver(/*leaveAtFrame=*/std::nullopt, /*endNowAtFrame=*/100);
    ASSERT_NO_THROW(replay(recorded.recording, driver));
    closeEventLog();
    EXPECT_TRUE(driver.left());
    EXPECT_LT(driver.resultWhenLeaving().frame, recorded.result.frame);
    EXPECT_EQ(context->view().mode(), Offline);
    EXPECT_EQ(std::filesystem::file_size(logFile), 0u);
}

TEST_F(ReplayVerificationTest, EveryComparedReplayWritesItsVerificationEventWhenTheLogIsOpen)
{
    RecordedGame recorded = recordGame(app, fonts, digDownTutorialGame());
    GameResult wrong = recorded.result;
    wrong.stateChecksum ^= 1;
    TempDir logDirectory;
    const std::filesystem::path logFile = logDirectory.path() / "events.jsonl";
    ASSERT_TRUE(openEventLog(logFile.string()));

    // Three replays run with the log open: one matching, one mismatching and one left at frame 1.
    // Only the first two are compared, so only they add a line.
    ReplayDriver matching;
    ASSERT_NO_THROW(replay(recorded.recording, matching));
    ReplayDriver mismatching;
    EXPECT_THROW(replay(withReportedResult(recorded.recording, encodeGameResult(wrong)), mismatching),
                 std::runtime_error);
    ReplayDriver leftEarly(1);
    ASSERT_NO_THROW(replay(recorded.recording, leftEarly));
    closeEventLog();

    // Both lines end with the recorded end frame and checksum, even the mismatching one, since
    // only its reported result was changed.
    const std::string tail = ",\"end_frame\":" + std::to_string(recorded.result.frame) +
        ",\"end_state_checksum\":" + std::to_string(recorded.result.stateChecksum) + "}";
    std::ifstream log(logFile);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(log, line))
        lines.push_back(line);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"{\"event\":\"replay_verification\",\"matched\":true" + tail,
                                        "{\"event\":\"replay_verification\",\"matched\":false" + tail}));
}

}  // namespace
