/*
 * Plays a scripted one-player Glintmarch game through the same stepping the main loop uses and
 * packages what it recorded as a Recording. recordGame builds a config from the plan, creates the
 * running game from the registry, and feeds it scripted orders while a LocalOnlyOrderSource steps
 * it. Afterwards the frames the source recorded are paired with a GameRecord carrying the encoded
 * config and result. digDownTutorialGame supplies one such plan.
 */
#include "GlintmarchRecorder.h"

#include <gtest/gtest.h>

#include "AllGames.h"
#include "GameConfig.h"
#include "GameRecord.h"
#include "GameStartInfo.h"
#include "GameTitles.h"
#include "IGame.h"
#include "IRunningGame.h"
#include "LocalOnlyOrderSource.h"
#include "SimulationStep.h"
#include "StartRecords.h"

namespace {

// Caps the steps so that a game that never finishes still leaves the loop; the EXPECT after the
// loop then fails the test.
constexpr int frameLimit = 3000;

}  // namespace

// Plays the game as the main loop would for a single-player online game, recording its
// orders, and builds the record the player would have reported.
RecordedGame recordGame(const std::shared_ptr<SDL3App>& app, const std::shared_ptr<Fonts>& fonts,
                        const GameToRecord& plan)
{
    GameConfig config;
    config.gameName = glintmarchTitle;
    config.type = plan.type;
    config.delayFrames = plan.delayFrames;
    GameRegistry registry = makeGameRegistry();
    const std::shared_ptr<IGame>& game = registry.lookup(config.gameName);
    std::unique_ptr<IRunningGame> running =
        game->createRunningGame(GameStartInfo(app, fonts, 0, framePeriodMicros, plan.delayFrames,
                                              game->resolveSettings(config.type), {0}, {"player 1"}, false));
    LocalOnlyOrderSource source(1, 0, plan.delayFrames, true);

    // Index of the next scripted order; orders are given strictly in script order, at most one per
    // step.
    size_t given = 0;
    int stalledFrames = 0;
    for (int step = 0; step < frameLimit && !running->isFinishedAfterDelay(); ++step) {
        const uint32_t frame = running->currentFrame();
        // endNow comes before this frame's step, so the game ends from the planned frame on.
        if (plan.endNowAtFrame && frame == *plan.endNowAtFrame)
            running->endNow();
        // An order is injected only once its frame is reached and the game reports it applicable,
        // and is otherwise retried on the next step; one that never applies leaves given short of
        // the script size.
        if (given < plan.script.size() && frame >= plan.script[given].fromFrame &&
            running->evaluateCondition("order_applies " + plan.script[given].order)) {
            running->injectOrder(plan.script[given].order);
            ++given;
        }
        stepRunningGame(*running, source, stalledFrames);
    }
    EXPECT_TRUE(running->isFinishedAfterDelay()) << plan.name;
    EXPECT_EQ(given, plan.script.size()) << plan.name;

    GameResult result;
    running->result(result);
    GameRecord record;
    record.gameConfig = encodeGameConfig(config);
    record.completed = true;
    record.ids = {PlayerId(8, 0x5A)};
    record.names = {"player 1"};
    record.slots = {0};
    record.reportedResults = {encodeGameResult(result)};
    std::vector<PackedFrameOrders> frames = source.takeRecordedFrames();
    Recording recording(frames, record);
    // Counts the frames in which player 0 gave at least one order.
    size_t framesWithOrders = 0;
    for (int n = 0; n < static_cast<int>(frames.size()); ++n)
        framesWithOrders += recording.playerOrders(n, 0).empty() ? 0 : 1;
    return {std::move(recording), result, framesWithOrders};
}

GameToRecord digDownTutorialGame()
{
    GameRegistry registry = makeGameRegistry();
    return {"dig down",
            gameTypeFromSettings(registry.lookup(glintmarchTitle)->tutorialSettings(0)),
            6,
            {{0, "784,400 dig_down"}},
            std::nullopt};
}
