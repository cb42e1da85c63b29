/*
 * Tests RunningGlintmarch end to end: how long a game runs and when its result is taken, which
 * exits and spawns it keeps, which settings it refuses, how exits are scored, how order bytes and
 * order texts are turned into clicks, how input moves the camera and chooses activities, and where
 * the heads-up display's windows land. The game tests build games on generated terrain images in
 * one temporary folder shared by the whole test program and step them with advance(). The display
 * tests feed SDL events and keyboard arrays to a game running on a headless SDL app. The layout
 * tests call the static drawing functions directly inside ImGuiTestFrame frames and read back
 * window rectangles and text.
 */
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "AppFixture.h"
#include "Fonts.h"
#include "GameOverlays.h"
#include "ImGuiTestFrame.h"
#include "MapLookup.h"
#include "RunningGlintmarchFixture.h"
#include "SoftwareRenderer.h"
#include "TextureCache.h"
#include "glintmarch/GlintmarchSettings.h"

using namespace glintmarch_test;

namespace {

// Builds games on the generated map images, either on a named map or on a small two-player floor,
// and steps them frame by frame.
class RunningGlintmarchTest : public ::testing::Test {
protected:
    static const MapImageFolder& images()
    {
        // A function-local static, so the images are written once per test program and game_ can
        // take their folder in its initializer; startOnFloor adds floor.png to this same folder
        // and overwrites it on each call.
        static const MapImageFolder folder;
        return folder;
    }

    // local is the slot this client plays, slots are the slots in play and delay is the order
    // delay, which the tests show to be the frame a game starts on.
    std::unique_ptr<RunningGlintmarch> start(const std::string& mapName, int local, std::vector<uint16_t> slots,
                                             uint8_t delay, GameSettings settings,
                                             std::shared_ptr<SDL3App> app = nullptr)
    {
        // The map name goes into the settings as well, so the settings and the MapInfo looked up
        // from the same name describe one map.
        settings.strings[IGame::mapSetting] = mapName;
        return makeRunning(game_, images(), lookup(game_->maps(), mapName),
                           makeStart(settings, local, std::move(slots), delay, std::move(app)));
    }

    // A flat floor with the spawns of two players on it, left of the exits at x 160 and 360.
    std::unique_ptr<RunningGlintmarch> startOnFloor(int local, uint8_t delay, GameSettings settings,
                                                    int32_t secondSpawnX = 300)
    {
        // Starts from a real map's entry so every field the game reads has a value, then overrides
        // what the floor needs.
        MapInfo map = lookup(game_->maps(), "Wrapped Ledges");
        map.imageFile = "floor.png";
        // With mirroring and wrapping off, the spawn and exit coordinates below are used as given.
        map.mirrorX = map.wrapX = map.wrapY = map.viewWrapX = map.viewWrapY = false;
        map.maxPlayers = 2;
        // The floor is rock from row 0 to row 29 (rows count upwards), so both spawns at y 40 drop
        // onto it; with the default second spawn each player is 60 pixels short of the exit it
        // walks into (100 to 160, 300 to 360).
        map.spawnPoints = {{100, 40}, {secondSpawnX, 40}};
        map.spawnFacing = {true, true};
        // Player 0 walks into team 1's exit, player 1 into team 0's.
        map.exitPoints = {{360, 30}, {160, 30}};
        // Slot 0 plays team 0 and slot 1 team 1, and exitPoints is indexed by team, so each player
        // scores for the other team.
        map.slotTeams = {0, 1};
        // The floor image is 512 by 256 with nothing above the floor, so marchlings only walk.
        TerrainImage floor(512, 256);
        floor.fill(0, 0, 512, 30, rock);
        images().save(floor, "floor.png");
        // Slots 0 and 1 are always both in play; only the local one changes.
        return makeRunning(game_, images(), map, makeStart(settings, local, {0, 1}, delay));
    }

    GameSettings settings() const { return game_->makeDefaultSettings(); }

    // Gives the game an SDL3App so that it takes events and renders with no display attached.
    std::shared_ptr<SDL3App> headlessApp()
    {
        // SDL reads its environment once, so the driver is chosen through the hint.
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
        return makeHeadlessApp(appData_);
    }

    // The app's data folder; tests that render write their sprite images into it.
    TestDataFolder appData_;

    // Each step passes the same frame orders, and the local orders only while the game runs; a
    // finished game gets empty ones. The default of four entries covers the four-slot maps, so the
    // two-slot floor tests pass FrameOrders(2).
    static void advance(RunningGlintmarch& game, int frames, FrameOrders orders = FrameOrders(4))
    {
        for (int i = 0; i < frames; ++i)
            game.frameAdvance(orders, game.isFinished() ? PlayerOrders{} : game.takeLocalOrders());
    }

    // Initialised after images() has written the images, since the static is built on first call.
    std::shared_ptr<GlintmarchGame> game_ = std::make_shared<GlintmarchGame>(images().folder());
};

// Two hundred marchlings to spawn keeps the game from ending early, so it runs to its full
// duration.
TEST_F(RunningGlintmarchTest, EndsAtTheDurationAndTakesTheResultAfterTheDelay)
{
    GameSettings s = settings();
    s.ints[numberToSpawnSetting] = 200;
    auto game = start("Astral Steps", 0, {0}, 15, s);
    // The full duration is 10800 frames whatever the delay.
    EXPECT_EQ(game->endFrame(), 10800u);
    // The game starts on its delay, here frame 15.
    EXPECT_EQ(game->currentFrame(), 15u);
    while (!game->isFinished())
        advance(*game, 1);
    EXPECT_EQ(game->currentFrame(), 10800u);
    // Finishing is not the end of play: the result waits another delay.
    EXPECT_FALSE(game->isFinishedAfterDelay());
    // 14 of the 15 delay frames are not enough.
    advance(*game, 14);
    EXPECT_FALSE(game->isFinishedAfterDelay());
    advance(*game, 1);
    EXPECT_TRUE(game->isFinishedAfterDelay());
    GameResult result;
    game->result(result);
    // The result frame is the end frame plus the delay: 10800 + 15 = 10815.
    EXPECT_EQ(result.frame, 10815u);
    // One inner list, with two zero figures, for the single team in play, since no marchling
    // reached an exit.
    EXPECT_EQ(result.teamScores, (std::vector<std::vector<int64_t>>{{0, 0}}));
    // Only checked to be filled in; its value depends on the whole simulation.
    EXPECT_NE(result.stateChecksum, 0u);
}

// endNow sets the end to the current frame only if that is earlier than the end already set.
TEST_F(RunningGlintmarchTest, EndNowNeverMovesTheEndBack)
{
    auto game = start("Astral Steps", 0, {0}, 15, settings());
    advance(*game, 185);
    // 15 starting frames plus 185 steps.
    EXPECT_EQ(game->currentFrame(), 200u);
    game->endNow();
    EXPECT_EQ(game->endFrame(), 200u);
    EXPECT_TRUE(game->isFinished());
    // Ten frames on, a second endNow would put the end at 210; it stays at 200.
    advance(*game, 10);
    game->endNow();
    EXPECT_EQ(game->endFrame(), 200u);
}

// Only exits of teams with a slot in play are kept, and the expected values count negative map
// coordinates back from the map's width (2048 for Wrapped Ledges, 1024 for Mosh pit).
TEST_F(RunningGlintmarchTest, KeepsOnlyTheExitsOfTeamsInPlayAndResolvesNegativeCoordinates)
{
    // Slots 0 and 2 are both on team 0, so a single exit remains.
    auto pair = start("Wrapped Ledges", 1, {0, 2}, 1, settings());
    ASSERT_EQ(pair->exits().size(), 1u);
    EXPECT_EQ(pair->exits()[0].x, 2048 - 401);
    EXPECT_EQ(pair->exits()[0].y, 159);
    EXPECT_EQ(pair->slotTeams()[0], 0);
    EXPECT_EQ(pair->slotTeams()[2], 0);

    // Four slots on two teams keep both exits.
    auto four = start("Wrapped Ledges", 0, {0, 1, 2, 3}, 1, settings());
    ASSERT_EQ(four->exits().size(), 2u);
    // players() is indexed by position among the slots in play; here that matches the slot
    // numbers.
    EXPECT_EQ(four->players()[1].spawnPoint().x, 2048 - 441);
    EXPECT_EQ(four->players()[3].spawnPoint().x, 2048 - 818);
    EXPECT_EQ(four->exits()[1].x, 400);

    // With slots 1 and 3 in play, players()[0] is slot 1, while slotTeams() is still indexed by
    // slot number.
    auto pit = start("Mosh pit", 0, {1, 3}, 1, settings());
    ASSERT_EQ(pit->exits().size(), 1u);
    EXPECT_EQ(pit->exits()[0].x, 350);
    EXPECT_EQ(pit->slotTeams()[1], 0);
    EXPECT_EQ(pit->players()[0].spawnPoint().x, 1024 - 728);
}

// Out-of-range values are refused with runtime_error when the game is built; a setting missing
// from the map shows as std::out_of_range.
TEST_F(RunningGlintmarchTest, RefusesSettingsOutsideTheirRangeAndMissingSettings)
{
    GameSettings negative = settings();
    negative.ints[numberToSpawnSetting] = -1;
    EXPECT_THROW(start("Astral Steps", 0, {0}, 1, negative), std::runtime_error);
    GameSettings zeroInterval = settings();
    zeroInterval.ints[spawnIntervalSetting] = 0;
    EXPECT_THROW(start("Astral Steps", 0, {0}, 1, zeroInterval), std::runtime_error);
    GameSettings missing = settings();
    missing.ints.erase(blockOrdersSetting);
    EXPECT_THROW(start("Astral Steps", 0, {0}, 1, missing), std::out_of_range);
}

// Each marchling that exits adds its step times 16 to the exit team's time, and both clients must
// agree on the scores although they run the two players' steps at different frames.
TEST_F(RunningGlintmarchTest, ScoresExitsForTheExitsTeamWithTheStepTime)
{
    GameSettings s = settings();
    s.ints[numberToSpawnSetting] = 1;
    std::vector<std::vector<int64_t>> scores;
    for (int local : {0, 1}) {
        auto game = startOnFloor(local, 15, s);
        uint64_t expectedTimes[2] = {0, 0};
        // Runs until the result is due, so every exit and the early end are seen.
        while (!game->isFinishedAfterDelay()) {
            const uint32_t frame = game->currentFrame();
            const std::vector<int32_t> before = game->exitedCounts();
            advance(*game, 1, FrameOrders(2));
            for (size_t team = 0; team < 2; ++team) {
                // Team t's exit is reached by the other player's marchlings; each scores its own step.
                const size_t scorer = 1 - team;
                // The local player's marchlings step in the current frame; the other player's step
                // as of 15 frames earlier, its orders arriving one delay late. A marchling of the
                // other player exiting in frame 100 adds 85 * 16 = 1360.
                const uint32_t step = static_cast<int>(scorer) == local ? frame : frame - 15;
                expectedTimes[team] += uint64_t(game->exitedCounts()[team] - before[team]) * step * 16;
            }
        }
        // One marchling per player, and each reached its exit.
        EXPECT_EQ(game->exitedCounts(), (std::vector<int32_t>{1, 1}));
        EXPECT_EQ(game->exitTimes()[0], expectedTimes[0]);
        EXPECT_EQ(game->exitTimes()[1], expectedTimes[1]);
        // With every marchling through an exit, the game ends before its full duration.
        EXPECT_LT(game->endFrame(), 10800u);
        GameResult result;
        game->result(result);
        // The scores of the first client, local 0, are the reference that local 1 must match.
        if (scores.empty())
            scores = result.teamScores;
        EXPECT_EQ(result.teamScores, scores);
    }
}

// The early end frame is worked out from each player's own steps, so every client computes the
// same end whichever player it runs.
TEST_F(RunningGlintmarchTest, AnEarlyEndIsTheLastPlayersDoneStepPlusTheDelayOnEveryClient)
{
    GameSettings s = settings();
    s.ints[numberToSpawnSetting] = 1;
    // A delay of 1 and one of 15 both have to agree across clients.
    for (uint8_t delay : {uint8_t{1}, uint8_t{15}}) {
        std::optional<uint32_t> agreedEnd;
        for (int local : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "delay " << int(delay) << ", local " << local);
            // Player 1 walks 50 pixels further than player 0 to its exit.
            auto game = startOnFloor(local, delay, s, 250);
            // The step after which each player's marchling has exited, counted in that player's
            // own steps.
            uint32_t doneAfterSteps[2] = {0, 0};
            while (!game->isFinishedAfterDelay()) {
                const uint32_t frame = game->currentFrame();
                const std::vector<int32_t> before = game->exitedCounts();
                const uint32_t endBefore = game->endFrame();
                advance(*game, 1, FrameOrders(2));
                for (size_t team = 0; team < 2; ++team) {
                    const size_t scorer = 1 - team;
                    if (game->exitedCounts()[team] != before[team])
                        doneAfterSteps[scorer] = (static_cast<int>(scorer) == local ? frame : frame - delay) + 1;
                }
                // Whenever the end moves, it never moves before the frame the game is already in.
                if (game->endFrame() != endBefore) {
                    EXPECT_GE(game->endFrame(), game->currentFrame());
                }
            }
            // Player 1's longer walk must make it the last player done.
            ASSERT_LT(doneAfterSteps[0], doneAfterSteps[1]);
            // The end is the last player's done step plus the delay, e.g. 186 + 15 = 201.
            EXPECT_EQ(game->endFrame(), doneAfterSteps[1] + delay);
            GameResult result;
            game->result(result);
            // And the result follows one more delay after the end.
            EXPECT_EQ(result.frame, game->endFrame() + delay);
            if (!agreedEnd)
                agreedEnd = result.frame;
            // Both clients must arrive at the same result frame for this delay.
            EXPECT_EQ(result.frame, *agreedEnd);
        }
    }
}

// With a 15-frame delay, the local player's own order takes effect in the very frameAdvance that
// sends it, not a delay later.
TEST_F(RunningGlintmarchTest, LocalOrdersActAtOnceAndOthersWhenTheyArrive)
{
    GameSettings s = settings();
    // A spawn interval of 1 gets marchlings onto the floor quickly.
    s.ints[spawnIntervalSetting] = 1;
    auto game = startOnFloor(0, 15, s);
    advance(*game, 40, FrameOrders(2));
    ASSERT_FALSE(game->players()[0].marchlings().empty());
    const Marchling& mine = game->players()[0].marchlings()[0];
    // Clicking right on the local player's first marchling makes the block order apply to it.
    game->injectOrder(std::to_string(mine.x) + "," + std::to_string(mine.y) + " block");
    PlayerOrders bytes = game->takeLocalOrders();
    // A click encodes to five bytes; taking it clears the pending click.
    ASSERT_EQ(bytes.size(), 5u);
    EXPECT_FALSE(game->pendingClick());
    game->frameAdvance(FrameOrders(2), bytes);
    // The block supply has gone down by this same call.
    EXPECT_EQ(game->players()[0].orderCounts()[activityBlock], 2);

    // The other player's order bytes count in the frame that brings them.
    FrameOrders frame(2);
    // Five bytes in the layout a click takes, with a dig-down activity and immediate trigger.
    frame[1] = {0x00, 0x00, 0x00, activityDigDown, triggerImmediate};
    ASSERT_FALSE(game->players()[1].marchlings().empty());
    game->frameAdvance(frame, {});
    // The remote order is applied in the frame it arrives in, with no further delay.
    EXPECT_EQ(game->players()[1].orderCounts()[activityDigDown], 4);
}

// A walk-speed change and a click pending together are sent on successive frames, the speed first.
TEST_F(RunningGlintmarchTest, WalkSpeedGoesBeforeAPendingClick)
{
    auto app = headlessApp();
    GameSettings s = settings();
    s.ints[spawnIntervalSetting] = 1;
    auto game = start("Astral Steps", 0, {0}, 1, s, app);
    advance(*game, 30);
    SDL_Event key{};
    key.type = SDL_EVENT_KEY_DOWN;
    key.key.scancode = SDL_SCANCODE_F1;
    game->handleEvent(key);
    // F1 asks for the speed already in force, so nothing is queued.
    EXPECT_FALSE(game->pendingWalkSpeed()) << "already at speed 1";
    key.key.scancode = SDL_SCANCODE_F3;
    game->handleEvent(key);
    game->injectOrder("100,200 bridge");
    // The first take carries only the two walk-speed bytes and leaves the click pending.
    EXPECT_EQ(game->takeLocalOrders(), (PlayerOrders{0x01, 0x03}));
    EXPECT_TRUE(game->pendingClick());
    // The second take sends the click.
    game->takeLocalOrders();
    EXPECT_FALSE(game->pendingClick());
    EXPECT_TRUE(game->takeLocalOrders().empty());
}

TEST_F(RunningGlintmarchTest, ParsesOrderTexts)
{
    // The per-activity default triggers that a text without a trigger word falls back to.
    const std::array<uint8_t, activityCount> triggers{0, 2, 0, 0, 0, 1, 1};
    struct Row {
        const char* text;
        bool valid;
        ClickOrder order;
    };
    // Rows cover spaces around the numbers, negative coordinates, default triggers and a trailing
    // word that is ignored; when a text names several triggers or directions, the last one wins
    // (turned then immediate gives immediate, right then left gives filter 1).
    const Row rows[] = {
        {"120,340 dig_down", true, {120, 340, activityDigDown, triggerImmediate, 0}},
        {"  -5 , 7 dig_sideways", true, {-5, 7, activityDigSideways, triggerBlocked, 0}},
        {"1,2 bridge falling left", true, {1, 2, activityBridge, triggerFalling, 1}},
        {"1,2 horizontal_bridge turned immediate right left please",
         true,
         {1, 2, activityHorizontalBridge, triggerImmediate, 1}},
        {"1,2 block right", true, {1, 2, activityBlock, triggerImmediate, 2}},
        {"1;2 block", false, {}},
        {"1,2 dance", false, {}},
        {"1,2", false, {}},
        {"1 block", false, {}},
        {"", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::optional<ClickOrder> order = RunningGlintmarch::parseOrderText(row.text, triggers);
        ASSERT_EQ(order.has_value(), row.valid);
        if (!order)
            continue;
        EXPECT_EQ(order->x, row.order.x);
        EXPECT_EQ(order->y, row.order.y);
        EXPECT_EQ(order->activity, row.order.activity);
        EXPECT_EQ(order->trigger, row.order.trigger);
        EXPECT_EQ(order->directionFilter, row.order.directionFilter);
    }
}

// order_applies is true only with a marchling near the point, matching the direction filter, and
// with supply of that activity left.
TEST_F(RunningGlintmarchTest, OrderAppliesWhenAMarchlingIsNearAndSupplyIsLeft)
{
    GameSettings s = settings();
    s.ints[spawnIntervalSetting] = 1;
    // One marchling spawned, so the first one is the only one that can match.
    s.ints[numberToSpawnSetting] = 1;
    auto game = startOnFloor(0, 1, s);
    advance(*game, 30, FrameOrders(2));
    ASSERT_EQ(game->players()[0].marchlings().size(), 1u);
    const Marchling& m = game->players()[0].marchlings().front();
    ASSERT_FALSE(m.falling);
    // A point 100 pixels right of the marchling still counts as near it.
    const std::string near = std::to_string(m.x + 100) + "," + std::to_string(m.y);
    EXPECT_TRUE(game->evaluateCondition("order_applies " + near + " dig_down"));
    EXPECT_TRUE(game->evaluateCondition("order_applies   " + near + " dig_down right"));
    // The left filter fails here while right passes, so the marchling walks right.
    EXPECT_FALSE(game->evaluateCondition("order_applies " + near + " dig_down left"));
    EXPECT_FALSE(game->evaluateCondition("order_applies 2000,2000 dig_down"));

    // Same floor and timing, so the marchling stands where the first game's did and near still
    // points at it.
    GameSettings none = s;
    none.ints[digDownOrdersSetting] = 0;
    auto empty = startOnFloor(0, 1, none);
    advance(*empty, 30, FrameOrders(2));
    EXPECT_FALSE(empty->evaluateCondition("order_applies " + near + " dig_down"));
}

// An order text or condition that cannot be parsed ends the process rather than being ignored.
TEST_F(RunningGlintmarchTest, MalformedTextsAreInternalErrors)
{
    // The threadsafe style runs each death test in a freshly started process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto game = start("Astral Steps", 0, {0}, 1, settings());
    EXPECT_DEATH(game->injectOrder("1,2 dance"), "");
    // A condition with no arguments, and below an unknown condition name, also abort.
    EXPECT_DEATH(game->evaluateCondition("order_applies"), "");
    EXPECT_DEATH(game->evaluateCondition("order_fails 1,2 block"), "");
}

}  // namespace

namespace {

// Runs one single-player game on a headless app with a delay of 15, and feeds it SDL events and a
// keyboard state.
class RunningGlintmarchDisplayTest : public RunningGlintmarchTest {
protected:
    void SetUp() override
    {
        app_ = headlessApp();
        game_ = start("Astral Steps", 0, {0}, 15, settings(), app_);
    }

    // Fills in only the event field that the type reads: the wheel's y, the key's scancode, or
    // else the mouse button.
    void send(SDL_EventType type, int value = 0)
    {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_EVENT_MOUSE_WHEEL)
            event.wheel.y = static_cast<float>(value);
        else if (type == SDL_EVENT_KEY_DOWN)
            event.key.scancode = static_cast<SDL_Scancode>(value);
        else
            event.button.button = static_cast<uint8_t>(value);
        game_->handleEvent(event);
    }

    std::shared_ptr<SDL3App> app_;
    std::unique_ptr<RunningGlintmarch> game_;
    // The keyboard state passed to updateWith, indexed by scancode.
    bool keys_[SDL_SCANCODE_COUNT] = {};
};

// Each wheel notch multiplies the zoom by 1.1, and the zoom is held between 0.5 and 3.
TEST_F(RunningGlintmarchDisplayTest, ZoomStaysBetweenHalfAndThree)
{
    const float expected[] = {1.1f, 1.21f, 1.331f};
    for (float zoom : expected) {
        send(SDL_EVENT_MOUSE_WHEEL, 1);
        EXPECT_NEAR(game_->camera().zoom, zoom, 1e-4f);
    }
    // Twenty more notches would pass 3 without the clamp.
    for (int i = 0; i < 20; ++i)
        send(SDL_EVENT_MOUSE_WHEEL, 1);
    EXPECT_EQ(game_->camera().zoom, 3.0f);

    Camera camera = game_->camera();
    camera.zoom = 2.5f;
    game_->setCamera(camera);
    // From 2.5 one keypad step lands on the upper bound.
    send(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_KP_PLUS);
    EXPECT_EQ(game_->camera().zoom, 3.0f);
    // From 0.6 one step down lands on the lower bound.
    camera.zoom = 0.6f;
    game_->setCamera(camera);
    send(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_KP_MINUS);
    EXPECT_EQ(game_->camera().zoom, 0.5f);
}

// Two clicks in one frame leave a single pending click, the later one, which takes the camera as
// it stood then.
TEST_F(RunningGlintmarchDisplayTest, OnlyTheLastClickOfAFrameIsSentWithTheChosenActivity)
{
    // F8 chooses dig down.
    send(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_F8);
    EXPECT_EQ(game_->selectedActivity(), activityDigDown);
    send(SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_LEFT);
    Camera camera = game_->camera();
    camera.x += 40.0f;
    game_->setCamera(camera);
    send(SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_LEFT);
    ASSERT_TRUE(game_->pendingClick());
    // The second click's x follows the camera moved 40 pixels between the clicks.
    EXPECT_EQ(game_->pendingClick()->x, static_cast<int32_t>(camera.x));
    EXPECT_EQ(game_->pendingClick()->activity, activityDigDown);
    // With no arrow held, the click takes the activity's own trigger.
    EXPECT_EQ(game_->pendingClick()->trigger, triggerImmediate);
}

// Left and right arrows set the direction filter (1 and 2), holding both at once means turned, and
// up means blocked; the cursor name shows both.
TEST_F(RunningGlintmarchDisplayTest, ArrowsChooseTheFilterTriggerAndCursor)
{
    keys_[SDL_SCANCODE_LEFT] = true;
    game_->updateWith(keys_, 1000);
    EXPECT_EQ(game_->directionFilter(), 1);
    EXPECT_EQ(app_->cursorName(), std::optional<std::string>("left"));
    keys_[SDL_SCANCODE_RIGHT] = true;
    game_->updateWith(keys_, 1016);
    // Pressing right while left is held keeps the filter on left and adds the turned trigger.
    EXPECT_EQ(game_->directionFilter(), 1);
    EXPECT_EQ(game_->triggerOverride(), std::optional<uint8_t>(triggerTurned));
    EXPECT_EQ(app_->cursorName(), std::optional<std::string>("left_turned"));
    keys_[SDL_SCANCODE_UP] = true;
    game_->updateWith(keys_, 1032);
    // Up replaces turned as the trigger.
    EXPECT_EQ(app_->cursorName(), std::optional<std::string>("left_blocked"));
    send(SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_LEFT);
    // A click made now carries the blocked trigger and left filter.
    EXPECT_EQ(game_->pendingClick()->trigger, triggerBlocked);
    EXPECT_EQ(game_->pendingClick()->directionFilter, 1);
    keys_[SDL_SCANCODE_LEFT] = keys_[SDL_SCANCODE_UP] = false;
    // Releasing left and up with right still held goes back to a plain right filter, no trigger
    // override.
    game_->updateWith(keys_, 1048);
    EXPECT_EQ(game_->directionFilter(), 2);
    EXPECT_EQ(app_->cursorName(), std::optional<std::string>("right"));
}

// Time comes only from the updates: the first one notes it, the next ones move by the time
// since the one before, whatever SDL's tick counter said when the game was built.
TEST_F(RunningGlintmarchDisplayTest, TheCameraPansByTheTimeBetweenUpdates)
{
    const Camera start = game_->camera();
    keys_[SDL_SCANCODE_D] = true;
    // The first update only records the time, so the camera does not move yet.
    game_->updateWith(keys_, 7);
    EXPECT_EQ(game_->camera().x, start.x);
    game_->updateWith(keys_, 107);
    // Holding D for 100 ms moves the camera 50 pixels.
    EXPECT_FLOAT_EQ(game_->camera().x, start.x + 50.0f);
}

// Without wrapping, the camera stops where 150 pixels of the world remain in view on any side.
TEST_F(RunningGlintmarchDisplayTest, CameraKeepsPartOfAnUnwrappedWorldInView)
{
    keys_[SDL_SCANCODE_D] = true;
    keys_[SDL_SCANCODE_W] = true;
    uint64_t now = 1000;
    // 200 updates of 100 ms each are far more than needed to reach the bounds.
    for (int i = 0; i < 200; ++i)
        game_->updateWith(keys_, now += 100);
    // Moving right and up stops 150 pixels short of the 768-pixel map's far edge.
    EXPECT_EQ(game_->camera().x, 768.0f - 150.0f);
    EXPECT_EQ(game_->camera().y, 768.0f - 150.0f);
    keys_[SDL_SCANCODE_D] = keys_[SDL_SCANCODE_W] = false;
    keys_[SDL_SCANCODE_A] = keys_[SDL_SCANCODE_S] = true;
    for (int i = 0; i < 200; ++i)
        game_->updateWith(keys_, now += 100);
    // Moving left and down stops with the view's half-size subtracted: 150 - 640 on x and 150 -
    // 480 on y.
    EXPECT_EQ(game_->camera().x, 150.0f - 640.0f);
    EXPECT_EQ(game_->camera().y, 150.0f - 480.0f);
}

TEST_F(RunningGlintmarchDisplayTest, ActivitySelectorDisappearsOnceTheGameIsOver)
{
    // The sprites render() loads, written into the app's data folder.
    for (const char* sprite : {"entry.png", "exit.png", "marchling.png", "selection_brackets.png", "immediate_icon.png",
                               "normal_speed.png", "double_speed.png", "triple_speed.png"})
        writeTestImage(appData_.dir().path() / sprite, 16, 16);
    // Draws one whole app frame and reports whether the selector window was active in it.
    auto selectorShown = [&] {
        app_->beginFrame({0.0f, 0.0f, 0.0f});
        game_->render();
        ImGuiWindow* window = ImGui::FindWindowByName("##ActivitySelector");
        const bool shown = window && window->Active;
        app_->endFrame();
        return shown;
    };
    EXPECT_TRUE(selectorShown());
    game_->endNow();
    // endNow then one delay of 15 frames makes the result due.
    advance(*game_, 15);
    ASSERT_TRUE(game_->isFinishedAfterDelay());
    EXPECT_FALSE(selectorShown());
}

}  // namespace

namespace {

// The heads-up display's bottom line at the default window size, with the interface's
// connection status box in the bottom-right corner.
class RunningGlintmarchTeamInfoLayoutTest : public ::testing::Test {
protected:
    // The default window size, 1280 by 720.
    ImGuiTestFrame ui_{ImVec2(1280.0f, 720.0f)};
    std::vector<UIAction> actions_;

    // Draws a few frames (fitted windows take their size from the frame before) and
    // returns the last one's text.
    std::string draw(bool withStatus)
    {
        // Only the last of the three frames' text is returned.
        std::string text;
        for (int i = 0; i < 3; ++i) {
            text = ui_.frame([&] {
                if (withStatus)
                    drawConnectionStatus(ui_.fonts(), /*slotDisconnected=*/{}, /*playerCount=*/1,
                                         /*finishedAfterDelay=*/false, /*finished=*/false,
                                         /*allOthersDisconnected=*/true, actions_, /*mobile=*/false);
                RunningGlintmarch::drawTeamInfo(*ui_.sharedFonts(), /*exitedCounts=*/{0, 0}, /*slot=*/2, /*team=*/2,
                                                /*toSpawn=*/40, /*remainingMicroseconds=*/119000000);
            });
        }
        return text;
    }

    // Gives an empty rectangle when the window was not drawn.
    static ImRect rect(const char* window)
    {
        ImGuiWindow* found = ImGui::FindWindowByName(window);
        return found ? found->Rect() : ImRect();
    }
};

// When the status box would overlap the bottom line, the line moves up to sit on the box while
// keeping its width and centre.
TEST_F(RunningGlintmarchTeamInfoLayoutTest, BottomLineRisesAboveTheStatusBoxItWouldRunUnder)
{
    const std::string alone = draw(false);
    const ImRect bottom = rect("##TeamInfo");
    EXPECT_FLOAT_EQ(bottom.Max.y, 720.0f);
    // 119000000 microseconds reads as 01:59.
    EXPECT_NE(alone.find("Time remaining: 01:59"), std::string::npos) << alone;

    const std::string withStatus = draw(true);
    const ImRect status = rect("##ConnectionStatus");
    const ImRect lifted = rect("##TeamInfo");
    ASSERT_GT(status.GetWidth(), 0.0f);
    // At 1280 x 720 the line is wide enough to reach under the box.
    ASSERT_GT(bottom.Max.x, status.Min.x);
    // The lifted line sits right on top of the box, still centred on the 1280-wide display.
    EXPECT_FALSE(lifted.Overlaps(status));
    EXPECT_FLOAT_EQ(lifted.Max.y, status.Min.y);
    EXPECT_FLOAT_EQ(lifted.GetCenter().x, 640.0f);
    EXPECT_FLOAT_EQ(lifted.GetWidth(), bottom.GetWidth());
    EXPECT_NE(withStatus.find("Time remaining: 01:59"), std::string::npos) << withStatus;
}

}  // namespace

namespace {

using Lines = std::vector<std::string>;

// The heads-up display's windows.
constexpr const char* selectorWindow = "##ActivitySelector";
constexpr const char* walkSpeedWindow = "##WalkSpeed";
constexpr const char* teamInfoWindow = "##TeamInfo";

// A small laptop display and the default window size.
const ImVec2 smallDisplay(1024.0f, 600.0f);
const ImVec2 defaultDisplay(1280.0f, 720.0f);

// Fitted windows take their size from the frame before: a few frames settle them.
void settle(ImGuiTestFrame& ui, const ImGuiTestFrame::Draw& draw)
{
    for (int i = 0; i < 3; ++i)
        ui.frame(draw);
}

// The activity selector and the walk speeds below it, drawn with the shipped icons.
class RunningGlintmarchSelectorLayoutTest : public ::testing::Test {
protected:
    // Captures this, so each frame draws the members as they are then, and clicks write the chosen
    // activity, triggers and speed back into them.
    ImGuiTestFrame::Draw selector()
    {
        return
            [this] { RunningGlintmarch::drawActivitySelector(counts_, selected_, triggers_, *textures_, walkSpeed_); };
    }

    // The button's ID is its label pushed under the activity's index inside the selector window.
    static ImGuiID button(uint8_t activity)
    {
        const ImGuiID group = ImGuiTestFrame::itemId(ImGuiTestFrame::windowId(selectorWindow), activity);
        return ImGuiTestFrame::itemId(group, activityInfos[activity].label);
    }

    std::optional<ImRect> buttonRect(ImGuiTestFrame& ui, uint8_t activity)
    {
        return ui.bounds(button(activity), selector());
    }

    // Where the last frame drew the trigger's icon.
    std::optional<ImRect> iconRect(uint8_t trigger)
    {
        // Looks the icon's texture up by the same pointer the selector draws with.
        const auto texture =
            static_cast<ImTextureID>(reinterpret_cast<intptr_t>(textures_->getTexture(triggerInfos[trigger].icon)));
        return ImGuiTestFrame::textureRect(selectorWindow, texture);
    }

    // A click takes three frames: the move, the press and the release, each drawn separately.
    void clickAt(ImGuiTestFrame& ui, ImVec2 point)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(point.x, point.y);
        ui.frame(selector());
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
        ui.frame(selector());
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
        ui.frame(selector());
    }

    // The default supplies, and the most the settings allow.
    static constexpr std::array<int32_t, activityCount> defaultOrders{13, 13, 2, 3, 5, 2, 2};
    // A supply of 100 gives the widest count text each activity can show.
    static constexpr std::array<int32_t, activityCount> mostOrders{100, 100, 100, 100, 100, 100, 100};

    // A tiny software renderer that only gives the texture cache somewhere to create textures.
    SoftwareRenderer window_{16, 16};
    std::unique_ptr<TextureCache> textures_ = std::make_unique<TextureCache>(window_.renderer());
    std::array<int32_t, activityCount> counts_ = defaultOrders;
    uint8_t selected_ = activityBridge;
    // Every activity starts with trigger 0; the mouse test sets them to turned.
    std::array<uint8_t, activityCount> triggers_{};
    uint8_t walkSpeed_ = 1;
};

// At 1024 by 600, whatever the counts and the selection, the bar wraps onto more than one line and
// stays whole on the display, with the walk speeds right below it.
TEST_F(RunningGlintmarchSelectorLayoutTest, EveryActivityCountAndTriggerIconLiesOnA1024By600Display)
{
    ImGuiTestFrame ui(smallDisplay);
    const ImRect display(ImVec2(0.0f, 0.0f), smallDisplay);
    for (const auto& counts : {defaultOrders, mostOrders}) {
        for (uint8_t selected = 0; selected < activityCount; ++selected) {
            SCOPED_TRACE(testing::Message() << "counts " << counts[0] << ", selected " << int(selected));
            counts_ = counts;
            selected_ = selected;
            settle(ui, selector());
            ImGuiTestFrame::expectWholeOnDisplay(selectorWindow);
            ImGuiTestFrame::expectWholeOnDisplay(walkSpeedWindow);
            const ImRect bar = ImGui::FindWindowByName(selectorWindow)->Rect();
            EXPECT_EQ(ImGui::FindWindowByName(walkSpeedWindow)->Pos.y, bar.Max.y);
            // Every trigger icon must have been drawn and lie on the display.
            for (uint8_t trigger = 0; trigger < triggerCount; ++trigger) {
                std::optional<ImRect> icon = iconRect(trigger);
                ASSERT_TRUE(icon) << "trigger " << int(trigger);
                EXPECT_TRUE(display.Contains(*icon)) << "trigger " << int(trigger);
            }
            std::vector<float> rows;
            for (uint8_t activity = 0; activity < activityCount; ++activity) {
                std::optional<ImRect> rect = buttonRect(ui, activity);
                ASSERT_TRUE(rect) << activityInfos[activity].label;
                EXPECT_TRUE(bar.Contains(*rect)) << activityInfos[activity].label;
                rows.push_back(rect->Min.y);
            }
            // The groups no longer fit on one line.
            EXPECT_LT(rows.front(), rows.back());
        }
    }
}

// Chooses each activity with the mouse, then its turned trigger by clicking that icon's centre.
TEST_F(RunningGlintmarchSelectorLayoutTest, EveryActivityAndItsTriggersCanBeChosenWithTheMouseAt1024By600)
{
    ImGuiTestFrame ui(smallDisplay);
    settle(ui, selector());
    for (uint8_t activity = 0; activity < activityCount; ++activity) {
        SCOPED_TRACE(activityInfos[activity].label);
        ASSERT_TRUE(ui.click(button(activity), selector()));
        EXPECT_EQ(selected_, activity);
        // The icons move below the chosen activity.
        settle(ui, selector());
        std::optional<ImRect> turned = iconRect(triggerTurned);
        ASSERT_TRUE(turned);
        clickAt(ui, turned->GetCenter());
        EXPECT_EQ(triggers_[activity], triggerTurned);
    }
}

// At 1280 by 720 the bar fits on one line, centred, with each button placed right after the
// previous button's count.
TEST_F(RunningGlintmarchSelectorLayoutTest, TheBarKeepsItsOneLineAt1280By720)
{
    ImGuiTestFrame ui(defaultDisplay);
    for (uint8_t selected : {activityBridge, activityDigUpwards}) {
        SCOPED_TRACE(int(selected));
        selected_ = selected;
        settle(ui, selector());
        std::vector<ImRect> buttons;
        for (uint8_t activity = 0; activity < activityCount; ++activity)
            buttons.push_back(buttonRect(ui, activity).value_or(ImRect()));
        float spacing = 0.0f;
        std::vector<float> countWidths;
        // Measures the spacing and the "(n)" count widths inside a frame, where the style and
        // fonts are in use.
        ui.frame([&] {
            spacing = ImGui::GetStyle().ItemSpacing.x;
            for (int32_t count : counts_)
                countWidths.push_back(ImGui::CalcTextSize(("(" + std::to_string(count) + ")").c_str()).x);
        });
        // Each group follows the previous one's count at the default spacing, on the same line.
        for (size_t a = 1; a < buttons.size(); ++a) {
            EXPECT_NEAR(buttons[a].Min.y, buttons[0].Min.y, 0.5f) << a;
            // Each button starts one spacing after the previous button, then the previous count,
            // then another spacing.
            EXPECT_NEAR(buttons[a].Min.x, buttons[a - 1].Max.x + spacing + countWidths[a - 1] + spacing, 0.5f) << a;
        }
        const ImGuiWindow* bar = ImGui::FindWindowByName(selectorWindow);
        EXPECT_NEAR(bar->Pos.x + bar->Size.x * 0.5f, defaultDisplay.x * 0.5f, 1.0f);
        ImGuiTestFrame::expectWholeOnDisplay(selectorWindow);
        EXPECT_EQ(ImGui::FindWindowByName(walkSpeedWindow)->Pos.y, bar->Pos.y + bar->Size.y);
    }
}

// The bottom line breaks between whole groups where it would otherwise run off the display,
// keeping "Time remaining" together.
TEST(RunningGlintmarchTeamInfoWrapTest, TheBottomLineWrapsItsGroupsWhereTheyWouldRunPastTheDisplay)
{
    struct Case {
        ImVec2 display;
        std::vector<int32_t> exitedCounts;
        int slot;
        int team;
        Lines lines;
    };
    // Slot 3 shows as purple and team 1 as blue; "On team" appears in these cases only where the
    // team differs from the slot, as in the first and third.
    const Case cases[] = {
        {smallDisplay,
         {0, 0},
         3,
         1,
         {"You are: purple On team: blue Scores: 0 0 To Spawn: 100", "Time remaining: 02:59"}},
        {smallDisplay,
         {100, 100, 100, 100},
         3,
         3,
         {"You are: purple Scores: 100 100 100 100 To Spawn: 100", "Time remaining: 02:59"}},
        // Too long for one line at 1280 x 720 too.
        {defaultDisplay,
         {0, 0},
         3,
         1,
         {"You are: purple On team: blue Scores: 0 0 To Spawn: 100", "Time remaining: 02:59"}},
        {defaultDisplay,
         {100, 100, 100, 100},
         3,
         3,
         {"You are: purple Scores: 100 100 100 100 To Spawn: 100", "Time remaining: 02:59"}},
        // What fits on one line keeps it.
        {defaultDisplay, {0, 0}, 1, 1, {"You are: blue Scores: 0 0 To Spawn: 100 Time remaining: 02:59"}},
    };
    for (const Case& c : cases) {
        ImGuiTestFrame ui(c.display);
        std::string text;
        // Three frames so the fitted window settles before its text is read.
        for (int i = 0; i < 3; ++i)
            text = ui.frame([&] {
                RunningGlintmarch::drawTeamInfo(*ui.sharedFonts(), c.exitedCounts, c.slot, c.team, /*toSpawn=*/100,
                                                /*remainingMicroseconds=*/179999999);
            });
        EXPECT_EQ(ImGuiTestFrame::lines(text), c.lines);
        ImGuiTestFrame::expectWholeOnDisplay(teamInfoWindow);
    }
}

// Lines are laid out with every figure measured as a zero, so a line that narrow figures would
// just fit wraps whatever the figures: the bottom line does not jump while the time counts down.
TEST(RunningGlintmarchTeamInfoWrapTest, TheLinesKeepStillWhileTheFiguresChange)
{
    const auto draw = [](ImGuiTestFrame& ui, uint64_t seconds) {
        return ui.frame([&] {
            RunningGlintmarch::drawTeamInfo(*ui.sharedFonts(), /*exitedCounts=*/{0}, /*slot=*/0, /*team=*/0,
                                            /*toSpawn=*/1, seconds * 1000000);
        });
    };
    // Figures that draw narrow and figures that draw wide.
    constexpr uint64_t narrowFigures = 71;  // 01:11
    constexpr uint64_t wideFigures = 0;     // 00:00
    float oneLine = 0.0f;
    {
        // So wide that the line never wraps, giving the width it takes on one line.
        ImGuiTestFrame wide(ImVec2(4096.0f, 600.0f));
        for (int i = 0; i < 3; ++i)
            draw(wide, narrowFigures);
        // The width the content would take unwrapped, drawn with the narrow figures.
        oneLine = ImGui::FindWindowByName(teamInfoWindow)->ContentSizeIdeal.x;
    }
    // Just room for the narrow figures on one line.
    ImGuiTestFrame ui(smallDisplay);
    const ImGuiStyle& style = ImGui::GetStyle();
    // The display is just wide enough for that line with the padding on both sides; since the
    // layout measures zeros rather than the narrow figures, the line still wraps.
    ImGui::GetIO().DisplaySize.x = oneLine + 2.0f * (style.DisplaySafeAreaPadding.x + style.WindowPadding.x);
    // Both times give the same two lines, so the layout does not change as the figures change.
    for (uint64_t seconds : {narrowFigures, wideFigures})
        EXPECT_EQ(ImGuiTestFrame::lines(draw(ui, seconds)).size(), 2u) << seconds;
}

}  // namespace
