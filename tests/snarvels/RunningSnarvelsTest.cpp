/*
 * Tests RunningSnarvels using ListeningSnarvels games built by arenaGame from one shared
 * SnarvelsGame. A ListeningSnarvels game also records each sound it plays as a string in heard.
 * Tests set up heads, bodies, food and exiting bodies through the mutable accessors, then call
 * stepSnarvel or frameAdvance. They compare the resulting positions, lengths, scores, results and
 * sounds. Positions are fixed point at 256 units per pixel, and at(x, y) gives that value for a
 * pixel. The input subclass builds a RunningSnarvels on a headless 1280 by 720 app to test zoom,
 * pointer steering, the camera and rendering.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL3/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "AppFixture.h"
#include "Fonts.h"
#include "GameResult.h"
#include "SnarvelsFixture.h"
#include "snarvels/SnarvelsOrders.h"

using namespace snarvels_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Length a body's target gains for each food eaten: 200 pixels in fixed point.
constexpr int32_t growBy = 200 * 256;

class RunningSnarvelsTest : public ::testing::Test {
protected:
    // Arena game with the given number of players, order delay and local player index, using
    // default settings.
    std::unique_ptr<ListeningSnarvels> arenaWith(size_t players, uint8_t delay = 1, int local = 0)
    {
        return arenaGame(game_, players, delay, game_->makeDefaultSettings(), local);
    }

    // Puts player j's head at a position with a velocity and gives it a fresh body there.
    static void place(RunningSnarvels& game, size_t j, FixedVector position, FixedVector velocity, int32_t targetLength)
    {
        SnarvelState& head = game.mutableSnarvels()[j];
        head.position = position;
        head.velocity = velocity;
        // Clearing the cooldown lets the head move on the next step; a nonzero cooldown holds it
        // still, as later tests show.
        head.bounceCooldown = 0;
        // Replaces the old body with one that starts at the head, so earlier points cannot cause
        // crossings.
        game.mutableBodies()[j] = SnarvelBody(position);
        game.mutableBodies()[j].setTargetLength(targetLength);
    }

    static void advance(RunningSnarvels& game, int frames = 1, const FrameOrders& orders = {})
    {
        // Each frame uses the same orders for all players and no orders for the predicted head.
        for (int i = 0; i < frames; ++i)
            game.frameAdvance(orders, {});
    }

    // One game definition loaded from the shipped data, shared by every game a test builds.
    std::shared_ptr<SnarvelsGame> game_ = std::make_shared<SnarvelsGame>(shippedDataFolder());
};

TEST_F(RunningSnarvelsTest, SpeedIsKeptBetweenThreeAndTenPixelsPerFrame)
{
    auto game = arenaWith(1);
    struct Case {
        FixedVector velocity;
        FixedVector after;
    };
    // The speed is clamped to 768..2560 units, which is 3 to 10 pixels per frame. For example,
    // (420, 560) has speed 700 and is scaled to 768, giving (460, 614) after integer division. A
    // zero velocity has no direction and stays zero.
    const Case cases[] = {
        {{420, 560}, {420 * 768 / 700, 560 * 768 / 700}},
        {{1800, -2400}, {1800 * 2560 / 3000, -2400 * 2560 / 3000}},
        {{1000, 0}, {1000, 0}},
        {{0, 0}, {0, 0}},
        {{768, 0}, {768, 0}},
        {{2560, 0}, {2560, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.velocity.x << "," << c.velocity.y);
        SnarvelState head;
        head.position = at(250, 250);
        head.velocity = c.velocity;
        game->stepSnarvel(head, false, false, nullptr);
        EXPECT_EQ(head.velocity, c.after);
        // The head moves by the velocity it had before the clamp.
        EXPECT_EQ(head.position, at(250, 250) + c.velocity);
    }
}

// The right wall's hull starts at x = 486: a head at 480 moving right bounces.
TEST_F(RunningSnarvelsTest, BounceCostsTailInProportionToTheSpeedBeforeIt)
{
    struct Case {
        int penalty;
        int32_t speed;
        int32_t target;
        int32_t targetAfter;
    };
    // With speeds capped at 3072, the tail loss is speed times penalty over 12. For example, 2560
    // × 60 / 12 = 12800, and 2560 × 100 / 12 truncates to 21333. A target of 5000 drops to 0, not
    // below it. The hit volume is the capped speed over 3072: 2560 gives 0.83 and 1536 gives 0.50.
    const Case cases[] = {
        {60, 2560, 200000, 200000 - 12800},
        {60, 3072, 200000, 200000 - 15360},
        {60, 4000, 200000, 200000 - 15360},
        {60, 1536, 200000, 200000 - 7680},
        {60, 3072, 5000, 0},
        {0, 3072, 5000, 5000},
        {100, 2560, 200000, 200000 - 21333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.penalty << " at " << c.speed);
        GameSettings settings = game_->makeDefaultSettings();
        settings.ints[SnarvelsGame::collisionPenaltySetting] = c.penalty;
        auto game = arenaGame(game_, 1, 1, settings);
        SnarvelState head;
        head.position = at(480, 250);
        head.velocity = {c.speed, 0};
        SnarvelBody body(head.position);
        body.setTargetLength(c.target);
        game->stepSnarvel(head, true, true, &body);
        EXPECT_EQ(head.bounceCooldown, 2);
        EXPECT_LT(head.velocity.x, 0);
        EXPECT_EQ(body.targetLength(), c.targetAfter);
        const std::string volume = c.speed >= 3072 ? "1.00" : c.speed == 2560 ? "0.83" : "0.50";
        EXPECT_THAT(game->heard, ElementsAre("small_hit.wav " + volume + " 1.00"));
    }
}

TEST_F(RunningSnarvelsTest, HeadStaysStillForTwoFramesAfterABounceButKeepsItsSpeedInRange)
{
    auto game = arenaWith(1);
    SnarvelState head;
    head.position = at(480, 250);
    head.velocity = {2560, 0};
    // The bounce happens here even without a body, leaving a cooldown of 2.
    game->stepSnarvel(head, false, true, nullptr);
    const FixedVector bounced = head.position;
    head.velocity = {-100, 0};
    // While the head is held still, the speed clamp still applies: -100 becomes -768.
    game->stepSnarvel(head, false, true, nullptr);
    EXPECT_EQ(head.position, bounced);
    EXPECT_EQ(head.velocity, (FixedVector{-768, 0}));
    game->stepSnarvel(head, false, true, nullptr);
    EXPECT_EQ(head.position, bounced);
    EXPECT_EQ(head.bounceCooldown, 0);
    game->stepSnarvel(head, false, true, nullptr);
    // Once the cooldown has run out, the head moves by the clamped velocity.
    EXPECT_EQ(head.position, (bounced + FixedVector{-768, 0}));
}

TEST_F(RunningSnarvelsTest, FoodAppearsEvery180FramesUpToFifteenOnFreePixels)
{
    // The food timing must not depend on the order delay.
    for (uint8_t delay : {uint8_t{1}, uint8_t{35}, uint8_t{180}}) {
        SCOPED_TRACE(int(delay));
        auto game = arenaWith(1, delay);
        // A head without velocity stays still and eats nothing.
        game->mutableSnarvels()[0].velocity = {0, 0};
        std::vector<uint32_t> placedAt;
        // 3200 frames is more than 15 × 180 = 2700, so the limit of fifteen is reached. The frame
        // is read before advancing, so the i-th food lands at 180 × (i + 1).
        while (game->currentFrame() < 3200) {
            const size_t before = game->food().size();
            const uint32_t frame = game->currentFrame();
            advance(*game);
            if (game->food().size() > before)
                placedAt.push_back(frame);
        }
        ASSERT_EQ(placedAt.size(), 15u);
        for (size_t i = 0; i < placedAt.size(); ++i)
            EXPECT_EQ(placedAt[i], 180u * (i + 1));
        for (const MapPoint& food : game->food())
            EXPECT_FALSE(game->hull().isSolid(food.x, food.y)) << food.x << "," << food.y;
    }
}

TEST_F(RunningSnarvelsTest, TwoFoodsPassedInOneMoveAreBothEaten)
{
    auto game = arenaWith(1);
    place(*game, 0, at(200, 250), {2560, 0}, 128000);
    // The foods at x 205 and 234 lie on the head's path to the right; the one at (300, 100) does
    // not.
    game->mutableFood() = {{205, 250}, {300, 100}, {234, 250}};
    advance(*game);
    ASSERT_EQ(game->food().size(), 1u);
    EXPECT_EQ(game->food()[0].x, 300);
    EXPECT_EQ(game->food()[0].y, 100);
    EXPECT_EQ(game->bodies()[0].targetLength(), 128000 + 2 * growBy);
    // One sound is heard for each food eaten.
    EXPECT_THAT(game->heard, ElementsAre("target_lock_succeeded.wav 1.00 1.00", "target_lock_succeeded.wav 1.00 1.00"));
}

// A body of 1200 pixels (P = 3) pours 15 points a frame for 200 frames.
TEST_F(RunningSnarvelsTest, BodyPoursIntoItsExitWithItsMultiplier)
{
    for (int local : {0, 1}) {
        SCOPED_TRACE(local);
        auto game = arenaWith(2, 1, local);
        // Player 0's exit is at (420, 100); its square reaches 30 pixels out.
        place(*game, 0, at(380, 100), {1024, 0}, 307200);
        // Player 1 has no tail and does not move, so it neither scores nor gets in the way.
        place(*game, 1, at(100, 400), {0, 0}, 0);
        int pouringFrames = 0;
        std::vector<int64_t> gains;
        for (int frame = 0; frame < 400; ++frame) {
            const int64_t before = game->scores()[0];
            advance(*game);
            // Clearing food each frame keeps eating from changing the body or the score.
            game->mutableFood().clear();
            // A frame counts as pouring while any body is still exiting or the score changed.
            if (!game->exitingBodies().empty() || game->scores()[0] != before) {
                ++pouringFrames;
                gains.push_back(game->scores()[0] - before);
            }
        }
        EXPECT_EQ(pouringFrames, 200);
        EXPECT_EQ(gains, std::vector<int64_t>(200, 15));
        EXPECT_EQ(game->scores()[0], 3000);
        EXPECT_TRUE(game->exitingBodies().empty());
        EXPECT_EQ(game->bodies()[0].targetLength(), 0);
        // The exit loop plays at full volume only for the local player's body; with player 1 local
        // it plays at 0.40.
        const std::string volume = local == 0 ? "1.00" : "0.40";
        EXPECT_THAT(game->heard, testing::Contains("loop snarvel_exit_loop.wav " + volume + " 1.30"));
        EXPECT_THAT(game->heard, testing::Contains("stop 1"));
        GameResult result;
        game->result(result);
        // Each player's entry holds the score and then the tail in pixels; after pouring, the tail
        // is 0.
        EXPECT_EQ(result.teamScores, (std::vector<std::vector<int64_t>>{{3000, 0}, {0, 0}}));
    }
}

TEST_F(RunningSnarvelsTest, ExitNeedsATailAndAPouredOutBodyIsRemoved)
{
    auto game = arenaWith(1);
    // The head moves toward the exit with no tail, so it must not start an exit.
    place(*game, 0, at(385, 100), {1024, 0}, 0);
    // The 7 here is the number the heard stop names when this empty exiting body is removed.
    ExitingBody empty{SnarvelBody(at(200, 400)), 0, 2, 2, 7};
    game->mutableExitingBodies().push_back(empty);
    advance(*game, 5);
    EXPECT_TRUE(game->exitingBodies().empty());
    EXPECT_EQ(game->scores()[0], 0);
    EXPECT_THAT(game->heard, ElementsAre("stop 7"));
    EXPECT_EQ(game->bodies()[0].head(), game->snarvels()[0].position);
}

TEST_F(RunningSnarvelsTest, CrossingAnotherBodyLosesTheWholeTailWithABangOnlyWhenThereWasOne)
{
    struct Case {
        int local;
        int32_t target;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {0, 128000, {"explosion.wav 1.00 1.00"}},
        {1, 128000, {"explosion.wav 0.40 1.00"}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.local << " " << c.target);
        auto game = arenaWith(2, 1, c.local);
        // Player 1's body is a wall at x = 250 from y = 150 to 350; its head moves up.
        place(*game, 1, at(250, 150), {0, 1024}, 1 << 20);
        game->mutableBodies()[1].append(at(250, 350));
        game->mutableSnarvels()[1].position = at(250, 350);
        // Moving 4 pixels a frame from x 240, player 0 passes x 250 within the four frames below.
        place(*game, 0, at(240, 250), {1024, 0}, c.target);
        advance(*game, 4);
        EXPECT_EQ(game->bodies()[0].targetLength(), 0);
        // The tail is lost entirely: the target is 0 and only the head's point is left.
        EXPECT_EQ(game->bodies()[0].points().size(), 1u);
        EXPECT_EQ(game->heard, c.heard);
    }
}

TEST_F(RunningSnarvelsTest, CrossingOwnBodyOrAPouringBodyCrashesToo)
{
    auto game = arenaWith(1);
    // Heading back along its own first segment.
    place(*game, 0, at(200, 250), {-1024, 0}, 1 << 20);
    game->mutableBodies()[0] = SnarvelBody(at(100, 250));
    game->mutableBodies()[0].setTargetLength(1 << 20);
    game->mutableBodies()[0].append(at(200, 250));
    advance(*game);
    EXPECT_EQ(game->bodies()[0].targetLength(), 0);

    auto pouring = arenaWith(1);
    place(*pouring, 0, at(240, 250), {1024, 0}, 128000);
    SnarvelBody poured(at(250, 150));
    poured.setTargetLength(1 << 20);
    poured.append(at(250, 350));
    // A body that is still pouring into an exit also counts as an obstacle.
    pouring->mutableExitingBodies().push_back({poured, 0, 2, 2, 3});
    advance(*pouring, 4);
    EXPECT_EQ(pouring->bodies()[0].targetLength(), 0);
}

TEST_F(RunningSnarvelsTest, StillHeadNeitherEatsNorExitsNorGrowsAPoint)
{
    auto game = arenaWith(1);
    place(*game, 0, at(410, 100), {1024, 0}, 128000);
    // A cooldown of 2 holds the head for two frames, although food is under it and the exit is
    // within reach.
    game->mutableSnarvels()[0].bounceCooldown = 2;
    game->mutableFood() = {{410, 100}};
    advance(*game, 2);
    EXPECT_EQ(game->food().size(), 1u);
    EXPECT_TRUE(game->exitingBodies().empty());
    EXPECT_EQ(game->bodies()[0].points().size(), 1u);
    EXPECT_EQ(game->bodies()[0].targetLength(), 128000);
    advance(*game);
    EXPECT_TRUE(game->food().empty());
    // On the first frame it moves, the head both eats and starts exiting.
    EXPECT_EQ(game->exitingBodies().size(), 1u);
}

// Far-out points are no error: their pixel centres wrap in 32 bits, alike on every client.
TEST_F(RunningSnarvelsTest, SpawnPointsFarOutWrapIn32Bits)
{
    struct Case {
        MapPoint point;
        FixedVector centre;
    };
    const Case cases[] = {
        {{8388607, 8388608}, {2147483520, -2147483520}},
        {{9000000, 500}, {-1990967168, 128128}},
        // Counted from the far edge, -9000000 is -8999489.
        {{500, -9000000}, {128128, 1991098240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        MapInfo farOut = Arena::map();
        farOut.spawnPoints[0] = c.point;
        auto game = arenaGame(game_, 2, 1, game_->makeDefaultSettings(), 0, farOut);
        EXPECT_EQ(game->snarvels()[0].position, c.centre);
        EXPECT_EQ(game->bodies()[0].head(), c.centre);
    }
}

// 2^24 pixels are 2^32 in fixed point: an exit that far out on both axes has the centre of the
// exit it is shifted from, so a body steered into either enters it in the same frame, and the
// games end alike.
TEST_F(RunningSnarvelsTest, AnExitFarOutIsEnteredLikeTheExitItWrapsOnto)
{
    constexpr int32_t wrappingShift = int32_t{1} << 24;
    // From its start at (100, 100) the steered head passes the exit at frame 27.
    const MapPoint exit{330, 220};
    // Full steering on both axes turns the head diagonally.
    const FrameOrders steering{encodeSteeringOrder({steeringScale, steeringScale})};
    const int frames = 150;
    struct Outcome {
        uint32_t enteredAt = 0;  // 0: the body never entered its exit
        std::vector<uint8_t> result;
    };
    auto play = [&](MapPoint exitPoint) {
        MapInfo map = Arena::map();
        map.exitPoints[0] = exitPoint;
        auto game = arenaGame(game_, 1, 1, game_->makeDefaultSettings(), 0, map);
        Outcome outcome;
        for (int frame = 0; frame < frames; ++frame) {
            game->frameAdvance(steering, {});
            // Records only the first frame any body was seen exiting.
            if (outcome.enteredAt == 0 && !game->exitingBodies().empty())
                outcome.enteredAt = game->currentFrame();
        }
        GameResult result;
        game->result(result);
        // The whole results are compared as encoded bytes.
        outcome.result = encodeGameResult(result);
        return outcome;
    };
    const Outcome near = play(exit);
    // Both coordinates are shifted by 2^24 pixels, which is 2^32 in fixed point and so wraps back
    // to the same centre.
    const Outcome farOut = play({exit.x + wrappingShift, exit.y + wrappingShift});
    ASSERT_NE(near.enteredAt, 0u);
    EXPECT_EQ(farOut.enteredAt, near.enteredAt);
    EXPECT_EQ(farOut.result, near.result);
}

TEST_F(RunningSnarvelsTest, OrdersSteerTheSharedHeadAndTheEchoThePredictedOne)
{
    auto game = arenaWith(2, 15);
    const FixedVector spawn = at(100, 100);
    EXPECT_EQ(game->snarvels()[0].position, spawn);
    // With a delay of 15, the predicted head runs 15 frames ahead at 1024 units a frame.
    EXPECT_EQ(game->predictedSnarvel().position, (spawn + FixedVector{15 * 1024, 0}));

    FrameOrders orders(2);
    orders[0] = encodeSteeringOrder({0, 16384});
    // A 7-byte order is too short to be a steering order, so player 1's velocity stays unchanged.
    orders[1] = {1, 2, 3, 4, 5, 6, 7};
    game->frameAdvance(orders, encodeSteeringOrder({0, -16384}));
    // Full steering of 16384 on the y axis adds 128 to that velocity component, and the predicted
    // head turns the opposite way.
    EXPECT_EQ(game->snarvels()[0].velocity, (FixedVector{1024, 128}));
    EXPECT_EQ(game->snarvels()[1].velocity, (FixedVector{1024, 0}));
    EXPECT_EQ(game->predictedSnarvel().velocity, (FixedVector{1024, -128}));

    PlayerOrders longer = encodeSteeringOrder({16384, 0});
    // Bytes after the 8-byte steering order are ignored, so only the 16384 on the x axis acts:
    // 1024 + 128 = 1152.
    longer.insert(longer.end(), {0x7F, 0x7F, 0x7F, 0x7F});
    game->frameAdvance({{}, longer}, {});
    EXPECT_EQ(game->snarvels()[1].velocity, (FixedVector{1152, 0}));
}

TEST_F(RunningSnarvelsTest, ResultHoldsScoresAndTailsAndAChecksumOfTerrainAndHeadsOnly)
{
    auto first = arenaWith(2);
    auto second = arenaWith(2);
    for (auto* game : {first.get(), second.get()}) {
        place(*game, 0, at(200, 200), {1024, 0}, 128255);
        place(*game, 1, at(200, 400), {1024, 0}, 0);
    }
    // The second game differs in food, in player 1's target and in the predicted head's orders.
    // None of these may change the checksum.
    second->mutableFood() = {{300, 300}};
    second->mutableBodies()[1].setTargetLength(51200);
    second->frameAdvance(FrameOrders(2), encodeSteeringOrder({16384, 16384}));
    first->frameAdvance(FrameOrders(2), {});
    GameResult a;
    GameResult b;
    first->result(a);
    second->result(b);
    EXPECT_EQ(a.frame, 2u);
    EXPECT_EQ(a.stateChecksum, b.stateChecksum);
    // Player 0's tail of 128255 units truncates to 500 pixels, and player 1's 51200 units is 200
    // pixels.
    EXPECT_EQ(a.teamScores, (std::vector<std::vector<int64_t>>{{0, 500}, {0, 0}}));
    EXPECT_EQ(b.teamScores, (std::vector<std::vector<int64_t>>{{0, 500}, {0, 200}}));

    // A head field such as the cooldown is part of the checksum.
    second->mutableSnarvels()[1].bounceCooldown = 1;
    second->result(b);
    EXPECT_NE(a.stateChecksum, b.stateChecksum);
}

TEST_F(RunningSnarvelsTest, EndsAfterItsDurationAndWhenEndedNow)
{
    GameSettings settings = game_->makeDefaultSettings();
    settings.ints[SnarvelsGame::durationSetting] = 30;
    auto game = arenaGame(game_, 1, 15, settings);
    // A duration of 30 gives an end at frame 1800.
    EXPECT_EQ(game->endFrame(), 1800u);
    advance(*game, 1800 - 15 - 1);
    EXPECT_FALSE(game->isFinished());
    advance(*game);
    EXPECT_TRUE(game->isFinished());
    const SnarvelState predicted = game->predictedSnarvel();
    advance(*game, 14);
    // Once finished, the predicted head stops moving. The delayed end comes 15 advances after
    // isFinished.
    EXPECT_FALSE(game->isFinishedAfterDelay());
    EXPECT_EQ(game->predictedSnarvel().position, predicted.position);
    advance(*game);
    EXPECT_TRUE(game->isFinishedAfterDelay());

    auto early = arenaGame(game_, 1, 15, settings);
    advance(*early, 185);
    early->endNow();
    // Ending now sets the end to 200 here. The second call, ten frames later, keeps that earlier
    // end.
    EXPECT_EQ(early->endFrame(), 200u);
    advance(*early, 10);
    early->endNow();
    EXPECT_EQ(early->endFrame(), 200u);
    EXPECT_FALSE(early->evaluateCondition("order_applies 1,2 block"));
}

TEST_F(RunningSnarvelsTest, InjectingAnOrderIsAnInternalFault)
{
    auto game = arenaWith(1);
    // The death message must name the failed expression, the source file and the function.
    EXPECT_DEATH(game->injectOrder("1,2 block"),
                 "Expression: false(.|\n)*File: .*src/snarvels/RunningSnarvels.cpp(.|\n)*Function: "
                 ".*RunningSnarvels::injectOrder");
}

class RunningSnarvelsInputTest : public RunningSnarvelsTest {
protected:
    void SetUp() override
    {
        // The dummy driver lets the app start without a display; it must be set before
        // makeHeadlessApp.
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
        app_ = makeHeadlessApp(shippedDataFolder(), 1280, 720);
        running_ = std::make_unique<RunningSnarvels>(
            game_, makeStart(game_->makeDefaultSettings(), 0, firstSlots(2), 15, app_), Arena::map(), arena().folder());
    }

    static SDL_Event event(SDL_EventType type, float wheel = 0.0f)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        // Only wheel events carry a wheel amount. Every event is built with the left button set.
        if (type == SDL_EVENT_MOUSE_WHEEL)
            e.wheel.y = wheel;
        return e;
    }

    std::shared_ptr<SDL3App> app_;
    std::unique_ptr<RunningSnarvels> running_;
};

TEST_F(RunningSnarvelsInputTest, ZoomStartsFromTheWindowAndStaysWithinItsLimits)
{
    EXPECT_FLOAT_EQ(running_->camera().zoom, 0.72f);
    for (int i = 0; i < 20; ++i)
        running_->handleEventAt(event(SDL_EVENT_MOUSE_WHEEL, 1.0f), 640, 360, true);
    // In both windows, the upper limit equals the height divided by 600: 720 gives 1.2 and 1080
    // gives 1.8.
    EXPECT_FLOAT_EQ(running_->camera().zoom, 1.2f);
    for (int i = 0; i < 40; ++i)
        running_->handleEventAt(event(SDL_EVENT_MOUSE_WHEEL, -1.0f), 640, 360, true);
    EXPECT_FLOAT_EQ(running_->camera().zoom, 0.43f);

    EXPECT_FLOAT_EQ(RunningSnarvels::limitZoom(5.0f, 1920, 1080), 1.8f);
    EXPECT_FLOAT_EQ(RunningSnarvels::limitZoom(0.1f, 1920, 1080), 0.6f);
    EXPECT_FLOAT_EQ(RunningSnarvels::limitZoom(1.08f, 1920, 1080), 1.08f);

    bool keys[SDL_SCANCODE_COUNT] = {};
    keys[SDL_SCANCODE_E] = true;
    const uint64_t start = 1000;
    running_->updateWith(keys, start);
    EXPECT_FLOAT_EQ(running_->camera().zoom, 0.43f) << "the first update only notes the time";
    // Holding E for 500 ms zooms in from 0.43 to above 0.6.
    running_->updateWith(keys, start + 500);
    EXPECT_GT(running_->camera().zoom, 0.6f);
}

TEST_F(RunningSnarvelsInputTest, HeldButtonSendsTheDirectionOfThePointerEveryStep)
{
    EXPECT_THAT(running_->takeLocalOrders(), IsEmpty());
    // The pointer at the right edge, level with the centre, steers fully along +x.
    running_->handleEventAt(event(SDL_EVENT_MOUSE_BUTTON_DOWN), 1279, 360, true);
    EXPECT_EQ(running_->takeLocalOrders(), encodeSteeringOrder({16384, 0}));
    // While the button is held, every take repeats the order.
    EXPECT_EQ(running_->takeLocalOrders(), encodeSteeringOrder({16384, 0}));
    running_->handleEventAt(event(SDL_EVENT_MOUSE_MOTION), 640, 360, true);
    // At the centre the steering is zero, which is eight zero bytes.
    EXPECT_EQ(running_->takeLocalOrders(), PlayerOrders(8, 0));
    running_->handleEventAt(event(SDL_EVENT_MOUSE_MOTION), 640, 360, false);
    EXPECT_THAT(running_->takeLocalOrders(), IsEmpty());
    running_->handleEventAt(event(SDL_EVENT_MOUSE_MOTION), 820, 540, true);
    running_->handleEventAt(event(SDL_EVENT_MOUSE_BUTTON_UP), 820, 540, true);
    // After the button is released, no order is sent.
    EXPECT_THAT(running_->takeLocalOrders(), IsEmpty());
}

TEST_F(RunningSnarvelsInputTest, CameraCentresThePredictedHead)
{
    bool keys[SDL_SCANCODE_COUNT] = {};
    running_->updateWith(keys, /*nowMillis=*/1000);
    const Camera& camera = running_->camera();
    const FixedVector head = running_->predictedSnarvel().position;
    // The camera holds the top-left corner in world pixels, so adding half the window over the
    // zoom gives the centre, which must be the predicted head.
    EXPECT_FLOAT_EQ(camera.x + 640.0f / camera.zoom, static_cast<float>(head.x) / 256.0f);
    EXPECT_FLOAT_EQ(camera.y + 360.0f / camera.zoom, static_cast<float>(head.y) / 256.0f);
}

TEST_F(RunningSnarvelsInputTest, RendersWorldBodiesAndScoreboard)
{
    auto fonts = std::make_shared<Fonts>(false, 1.0f, shippedDataFolder().c_str());
    auto game = std::make_unique<RunningSnarvels>(
        game_, makeStart(game_->makeDefaultSettings(), 1, firstSlots(2), 15, app_, fonts), Arena::map(),
        arena().folder());
    game->mutableFood() = {{200, 200}};
    game->mutableBodies()[0].append(at(150, 100));
    game->mutableBodies()[0].append(at(150, 150));
    // A copy of body 0 is also added as an exiting body, so both kinds of body are drawn.
    game->mutableExitingBodies().push_back({game->bodies()[0], 0, 3, 2, 0});
    app_->beginFrame({0.0f, 0.0f, 0.0f});
    game->render();
    ImGuiWindow* window = ImGui::FindWindowByName("##StatusBar");
    // Rendering must also draw the HUD's status bar window.
    EXPECT_TRUE(window && window->Active);
    app_->endFrame();
}

}  // namespace
