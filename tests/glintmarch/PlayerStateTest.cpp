/*
 * Tests PlayerState, which holds one player's marchling list along with a spawn timer, a walk
 * speed and a count of orders per activity. Each tick spawns and steps marchlings in the world,
 * and the helpers here call frameAdvance after it. Orders arrive either as decoded bytes through
 * giveOrder or from a click, which findNearestMarchling, encodePendingClick and wouldOrderApply
 * resolve to one marchling; a refused order must leave the hash digest unchanged. Further tests
 * cover collection at an exit, the exact hashed byte layout, and drawing through a WrapView into a
 * software renderer.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <gtest/gtest.h>

#include "ByteReader.h"
#include "RecordingHasher.h"
#include "SoftwareRenderer.h"
#include "TerrainFixtures.h"
#include "TextureCache.h"
#include "WrapView.h"
#include "XXHashHasher.h"
#include "glintmarch/GlintmarchOrders.h"
#include "glintmarch/PlayerState.h"

namespace {

// A one-pixel slot at x = 20 with walls too high to climb: marchlings there only turn.
std::vector<std::string> slot()
{
    // 41 columns 10 high, except column 20 at 3. A marchling dropped at (20, 3) lands in the slot
    // and faces a rise of 7 on either side.
    std::vector<int> heights(41, 10);
    heights[20] = 3;
    return columns(heights);
}

std::vector<std::string> flat(char material = '#')
{
    return columns(std::vector<int>(60, 3), material);
}

// Player 0 spawns at (x, y) with a 16,666 µs frame period, first facing right, in a 256 × 256
// world. Activity i starts with i + 1 orders, and an interval of 0 spawns on the first tick.
PlayerState::Setup setupAt(int32_t x, int32_t y, int32_t toSpawn, uint64_t interval = 0)
{
    PlayerState::Setup s;
    s.player = 0;
    s.spawnX = x;
    s.spawnY = y;
    s.remainingToSpawn = toSpawn;
    s.spawnIntervalMicros = interval;
    s.framePeriodMicros = 16666;
    s.nextFacing = 1;
    s.colour = {0, 255, 127, 255};
    s.worldWidth = 256;
    s.worldHeight = 256;
    s.orderCounts = {1, 2, 3, 4, 5, 6, 7};
    return s;
}

bool tick(TerrainFixture& terrain, PlayerState& player)
{
    bool hit = false;
    player.tick(terrain.world(), hit);
    terrain.world().frameAdvance();
    return hit;
}

// The order at the start of the bytes, given as the running game gives it.
bool give(PlayerState& player, const std::vector<uint8_t>& bytes)
{
    ByteReader reader(bytes);
    const std::optional<GlintmarchOrder> order = decodeOrder(reader);
    EXPECT_TRUE(order.has_value()) << testing::PrintToString(bytes);
    // A failed decode has already been recorded by the expectation above; only a decoded order
    // reaches giveOrder, and its acceptance is returned.
    return order && player.giveOrder(*order);
}

uint64_t digest(const PlayerState& player)
{
    XXHashHasher hasher;
    // Digest of everything PlayerState feeds its hasher; tests treat equal digests as unchanged
    // state.
    player.hash(hasher);
    return hasher.digest();
}

const Marchling& byId(const PlayerState& player, uint16_t id)
{
    for (const Marchling& m : player.marchlings()) {
        if (m.id == id) {
            return m;
        }
    }
    // A missing id throws, which gtest reports as a failure of the running test.
    throw std::runtime_error("no marchling " + std::to_string(id));
}

// Three walking marchlings on flat ground, listed [id 1 at x 19, id 0 at x 22, id 2
// falling at the entry x 20] after three ticks.
struct FlatCrowd {
    TerrainFixture terrain{flat()};
    PlayerState player{setupAt(20, 3, 3)};
    FlatCrowd()
    {
        for (int i = 0; i < 3; ++i) {
            tick(terrain, player);
        }
    }
};

TEST(PlayerStateTest, SpawnsAfterTheIntervalHasStrictlyPassedWithAlternatingFacing)
{
    TerrainFixture terrain(slot());
    PlayerState player(setupAt(20, 3, 2, 3000000));
    // 180 ticks add up to 2,999,880 µs, still short of the 3,000,000 µs interval. The 181st tick
    // passes it and spawns id 0, falling, at the entry.
    for (int i = 0; i < 180; ++i) {
        tick(terrain, player);
    }
    EXPECT_TRUE(player.marchlings().empty());
    tick(terrain, player);
    ASSERT_EQ(player.marchlings().size(), 1u);
    const Marchling& first = player.marchlings()[0];
    EXPECT_EQ(first.id, 0);
    EXPECT_EQ(first.x, 20);
    EXPECT_EQ(first.y, 3);
    EXPECT_TRUE(first.falling);
    EXPECT_EQ(player.remainingToSpawn(), 1);
    // The second spawn comes 180 ticks after the first, not 181.
    for (int i = 0; i < 179; ++i) {
        tick(terrain, player);
    }
    EXPECT_EQ(player.marchlings().size(), 1u);
    tick(terrain, player);
    ASSERT_EQ(player.marchlings().size(), 2u);
    EXPECT_EQ(player.remainingToSpawn(), 0);
    // The first spawned facing right and has turned in the slot an even number of times.
    EXPECT_EQ(byId(player, 1).facing, 0);
    // With nothing left to spawn, the list stays at two however long it runs.
    for (int i = 0; i < 400; ++i) {
        tick(terrain, player);
    }
    EXPECT_EQ(player.marchlings().size(), 2u);
}

TEST(PlayerStateTest, SpawnWaitsWhileTheTimerOnlyEqualsTheInterval)
{
    TerrainFixture terrain(slot());
    // Two ticks bring the timer to exactly 33,332 µs, equal to the interval, which is not enough;
    // the third tick spawns.
    PlayerState player(setupAt(20, 3, 2, 2 * 16666));
    tick(terrain, player);
    tick(terrain, player);
    EXPECT_TRUE(player.marchlings().empty());
    tick(terrain, player);
    EXPECT_EQ(player.marchlings().size(), 1u);
}

TEST(PlayerStateTest, OnlyTheFirstOfPlainMarchlingsSharingPixelAndFacingSteps)
{
    TerrainFixture terrain(slot());
    PlayerState player(setupAt(20, 3, 3));
    // Each stepped marchling turns in the slot; a skipped one keeps its facing.
    const std::vector<std::vector<uint8_t>> facingsById{{1}, {0, 0}, {1, 1, 1}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    for (const std::vector<uint8_t>& expected : facingsById) {
        tick(terrain, player);
        ASSERT_EQ(player.marchlings().size(), expected.size());
        for (uint16_t id = 0; id < expected.size(); ++id) {
            EXPECT_EQ(byId(player, id).facing, expected[id]) << "id " << id << " after tick " << expected.size();
        }
    }
}

TEST(PlayerStateTest, ClickReachesMarchlingsWithin150PixelsAcrossAViewWrap)
{
    struct Case {
        int32_t x;
        int32_t y;
        bool wrapX;
        bool found;
    };
    // Both marchlings stand at (20, 3), and reach is 150 pixels in a straight line. (170, 3) and
    // (-130, 3) are 150 away along x, (20, -147) is 150 away along y, and (110, 123) is 90 across
    // and 120 up, which is also 150; one pixel more misses. x 236 is 216 away, but with wrapX on
    // the 256-wide world it is 40 away around the edge.
    const std::vector<Case> cases{
        {170, 3, false, true},    {171, 3, false, false},  {110, 123, false, true},
        {111, 123, false, false}, {20, -147, false, true}, {-130, 3, false, true},
        {-131, 3, false, false},  {236, 3, false, false},  {236, 3, true, true},
    };
    TerrainFixture terrain(slot());
    for (const Case& c : cases) {
        PlayerState::Setup s = setupAt(20, 3, 2);
        s.wrapX = c.wrapX;
        PlayerState player(s);
        tick(terrain, player);
        tick(terrain, player);
        tick(terrain, player);
        const std::optional<uint16_t> index = player.findNearestMarchling(c.x, c.y, 0, false);
        EXPECT_EQ(index.has_value(), c.found) << c.x << "," << c.y;
        if (index) {
            // Both stand on the same pixel: the earlier in the list wins.
            EXPECT_EQ(*index, 0);
        }
    }
}

TEST(PlayerStateTest, ImmediateOrdersSkipFallingMarchlingsAndFiltersPickByFacing)
{
    FlatCrowd crowd;
    const PlayerState& player = crowd.player;
    ASSERT_EQ(player.marchlings().size(), 3u);
    ASSERT_TRUE(player.marchlings()[2].falling);
    // The falling one at the entry is nearest, but an immediate order passes it by.
    EXPECT_EQ(player.findNearestMarchling(20, 3, 0, false), std::optional<uint16_t>(0));
    EXPECT_EQ(player.findNearestMarchling(20, 3, 0, true), std::optional<uint16_t>(2));
    // From (21, 3), index 1 at x 22 is nearer, yet filter 1 picks index 0 at x 19; from (20, 3),
    // filter 2 picks index 1 over the nearer index 0. So filter 1 took the left-facing marchling
    // and filter 2 the right-facing one.
    EXPECT_EQ(player.findNearestMarchling(21, 3, 1, false), std::optional<uint16_t>(0));
    EXPECT_EQ(player.findNearestMarchling(20, 3, 2, false), std::optional<uint16_t>(1));

    ClickOrder click{22, 3, activityDigDown, triggerImmediate, 0};
    // The nearest standing marchling to (22, 3) is index 1, giving head 0x00, index 1, activity
    // 0x04 and trigger 0x00, with no id.
    EXPECT_EQ(player.encodePendingClick(click), (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x04, 0x00}));
    click = {20, 3, activityHorizontalBridge, triggerFalling, 0};
    // A non-immediate trigger lets the falling index 2 at (20, 3) be chosen; its trigger byte is
    // 0x02.
    EXPECT_EQ(player.encodePendingClick(click), (std::vector<uint8_t>{0x00, 0x02, 0x00, 0x01, 0x02}));
    click = {200, 3, activityBridge, triggerImmediate, 0};
    // With no marchling within reach of (200, 3), no bytes are produced at all.
    EXPECT_TRUE(player.encodePendingClick(click).empty());

    click = {22, 3, activityDigDown, triggerImmediate, 0};
    // The preview gives the chosen marchling's position, here index 1 at (22, 3).
    const std::optional<MapPoint> target = player.wouldOrderApply(click);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->x, 22);
    EXPECT_EQ(target->y, 3);
}

TEST(PlayerStateTest, AppliesMarchlingAndWalkSpeedOrders)
{
    FlatCrowd crowd;
    PlayerState& player = crowd.player;
    // Index 1 without an id reaches id 0, and the dig-sideways count drops from 6 to 5.
    EXPECT_TRUE(player.giveOrder(MarchlingOrder{1, std::nullopt, activityDigSideways, triggerBlocked}));
    const Marchling& ordered = player.marchlings()[1];
    EXPECT_TRUE(ordered.hasActivity);
    EXPECT_EQ(ordered.activity, activityDigSideways);
    EXPECT_EQ(ordered.trigger, triggerBlocked);
    EXPECT_EQ(player.orderCounts()[activityDigSideways], 5);

    // With an id, the order applies only when that id matches the marchling at the index.
    EXPECT_TRUE(player.giveOrder(MarchlingOrder{0, player.marchlings()[0].id, activityBlock, triggerImmediate}));
    EXPECT_TRUE(player.marchlings()[0].isActive(activityBlock));

    EXPECT_TRUE(player.giveOrder(WalkSpeedOrder{3}));
    EXPECT_EQ(player.walkSpeed(), 3);
}

// Only another client can name a marchling that its player does not have; every client
// receives the same bytes and refuses them alike.
TEST(PlayerStateTest, OrdersForAMarchlingThePlayerLacksChangeNothing)
{
    // Index 3 lies past the three marchlings, 0xFFFF lies far past them, and id 7 does not match
    // index 1, which is id 0.
    const MarchlingOrder lacking[] = {
        {3, std::nullopt, activityBlock, triggerImmediate},
        {0xFFFF, std::nullopt, activityBlock, triggerImmediate},
        {1, uint16_t{7}, activityBlock, triggerImmediate},
    };
    for (const MarchlingOrder& order : lacking) {
        FlatCrowd crowd;
        PlayerState& player = crowd.player;
        const uint64_t before = digest(player);
        EXPECT_FALSE(player.giveOrder(order)) << order.index;
        EXPECT_EQ(digest(player), before) << order.index;
    }
}

TEST(PlayerStateTest, SupplyRunsOutAndEveryOrderCostsOne)
{
    FlatCrowd crowd;
    PlayerState& player = crowd.player;
    // Raise ground has 3: two orders to the same marchling replace each other and cost two.
    EXPECT_TRUE(give(player, {0x00, 0x00, 0x00, 0x02, 0x00}));
    EXPECT_TRUE(give(player, {0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(player.marchlings()[0].activity, activityBridge);
    EXPECT_EQ(player.orderCounts()[activityRaiseGround], 2);
    EXPECT_EQ(player.orderCounts()[activityBridge], 0);
    // Out of bridges: refused, the count stays 0 and the marchling keeps what it does.
    EXPECT_FALSE(give(player, {0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(player.orderCounts()[activityBridge], 0);
    EXPECT_FALSE(player.marchlings()[1].hasActivity);
    // With no bridges left, the click preview also reports no target.
    EXPECT_FALSE(player.wouldOrderApply({22, 3, activityBridge, triggerImmediate, 0}).has_value());
}

TEST(PlayerStateTest, TickStepsOrderedMarchlingsAndReportsAHit)
{
    TerrainFixture terrain(flat('@'));
    PlayerState player(setupAt(20, 3, 1));
    tick(terrain, player);
    tick(terrain, player);
    // Dig down on indestructible ground: the hit comes on the third tick after the order, as for a
    // lone marchling, and the activity is already gone by then.
    ASSERT_TRUE(give(player, {0x00, 0x00, 0x00, 0x04, 0x00}));
    EXPECT_FALSE(tick(terrain, player));
    EXPECT_FALSE(tick(terrain, player));
    EXPECT_TRUE(tick(terrain, player));
    EXPECT_FALSE(player.marchlings()[0].hasActivity);
    // The hit is reported once; later ticks return false.
    EXPECT_FALSE(tick(terrain, player));
}

TEST(PlayerStateTest, WalkSpeedMovesPlainMarchlingsSeveralPixels)
{
    // Speed 0 is kept as sent and steps like 1.
    const struct {
        uint8_t speed;
        int32_t x1, x2;
    } cases[] = {{0, 21, 22}, {1, 21, 22}, {2, 22, 24}, {3, 23, 26}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.speed));
        TerrainFixture terrain(flat());
        PlayerState player(setupAt(20, 3, 1));
        tick(terrain, player);
        ASSERT_TRUE(give(player, {0x01, c.speed}));
        EXPECT_EQ(player.walkSpeed(), c.speed);
        // The landing step finds ground, so the further steps follow in the same tick.
        tick(terrain, player);
        EXPECT_EQ(player.marchlings()[0].x, c.x1);
        tick(terrain, player);
        EXPECT_EQ(player.marchlings()[0].x, c.x2);
    }
}

TEST(PlayerStateTest, CollectsMarchlingsAtTheExitAndKeepsTheOthersInOrder)
{
    FlatCrowd crowd;
    // A radius of 30 around (52, 3) takes only id 0 at x 22, exactly 30 away, so the boundary
    // counts; x 20 and x 19 are 32 and 33 away. The return value is the number collected.
    EXPECT_EQ(crowd.player.collectExited(crowd.terrain.world(), {52, 3}, 30), 1);
    ASSERT_EQ(crowd.player.marchlings().size(), 2u);
    EXPECT_EQ(crowd.player.marchlings()[0].id, 1);
    EXPECT_EQ(crowd.player.marchlings()[1].id, 2);
    EXPECT_EQ(crowd.player.collectExited(crowd.terrain.world(), {100, 100}, 30), 0);
    // Around the entry, both remaining marchlings are within 30.
    EXPECT_EQ(crowd.player.collectExited(crowd.terrain.world(), {20, 3}, 30), 2);
    EXPECT_TRUE(crowd.player.marchlings().empty());
}

TEST(PlayerStateTest, HashesItsFieldsLittleEndianButNotWalkSpeed)
{
    TerrainFixture terrain(slot());
    PlayerState::Setup s = setupAt(20, 3, 1);
    s.player = 2;
    PlayerState player(s);
    tick(terrain, player);
    ASSERT_TRUE(give(player, {0x00, 0x00, 0x00, 0x05, 0x01}));
    RecordingHasher hasher;
    player.hash(hasher);
    // Every integer is little-endian, and the spawn timer takes eight bytes, with 16,666 written
    // as 0x1A 0x41. The last row holds the seven order counts, four bytes each, with activity 5
    // down from 6 after the order just given. No walk-speed byte appears.
    const std::vector<uint8_t> expected{
        2,    0,    0, 0,              // player
        20,   0,    0, 0, 3, 0, 0, 0,  // spawn
        0,    0,    0, 0,              // remaining to spawn
        0x1A, 0x41, 0, 0, 0, 0, 0, 0,  // spawn timer 16666
        0,                             // next facing
        0,    0,                       // id
        20,   0,    0, 0, 3, 0, 0, 0,  // position
        1,    1,    5, 1,              // facing, has activity, activity, trigger
        0,    0,    0, 0, 0, 0, 0, 0,  // progress, age
        1,                             // falling
        1,    0,    0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0,
    };
    EXPECT_EQ(hasher.bytes(), expected);

    // A walk-speed order leaves the digest as it was, while changing the waiting trigger from 1 to
    // 2 changes it.
    const uint64_t before = digest(player);
    ASSERT_TRUE(give(player, {0x01, 0x02}));
    EXPECT_EQ(digest(player), before);
    ASSERT_TRUE(give(player, {0x00, 0x00, 0x00, 0x05, 0x02}));
    EXPECT_NE(digest(player), before);
}

// Draws into a 64 x 64 software renderer with sprites from a temporary data folder: a
// solid marchling, a transparent entry and a red trigger icon.
class PlayerStateDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeImage("marchling.png", 5, 10, 0xFF000000u);
        writeImage("entry.png", 8, 10, 0xFFFFFFFFu);
        writeImage("blocked_icon.png", 4, 4, 0xFFFF0000u);
        textures_ = std::make_unique<TextureCache>(window_.renderer(), dir_.folder());
    }

    void writeImage(const std::string& name, int w, int h, uint32_t colour)
    {
        SDL_Surface* image = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillSurfaceRect(image, nullptr, colour);
        ASSERT_TRUE(IMG_SavePNG(image, (dir_.folder() + name).c_str())) << SDL_GetError();
        SDL_DestroySurface(image);
    }

    // Draws the marchlings, or the others, and reads back the window pixel above world (x, y).
    template <typename Draw>
    uint32_t drawAndRead(Draw draw, int x, int windowY)
    {
        SDL_SetRenderDrawColor(window_.renderer(), 0, 0, 0, 255);
        SDL_RenderClear(window_.renderer());
        // A 64 × 64 window onto the 256 × 256 world with the camera at the origin and scale 1, so
        // world x is also window x.
        WrapView view(window_.renderer(), textures_.get(), 64, 64, 256, 256, false, false, Camera{0.0f, 0.0f, 1.0f});
        draw(view);
        // Alpha is masked off so the result compares as 0xRRGGBB.
        return window_.pixel(x, windowY) & 0xFFFFFFu;
    }

    TempDir dir_;
    SoftwareRenderer window_{64, 64};
    std::unique_ptr<TextureCache> textures_;
};

TEST_F(PlayerStateDrawTest, FilteredMarchlingsAreDrawnByOneCallAndTheRestByTheOther)
{
    TerrainFixture terrain(flat());
    // Ten frames between spawns let the first marchling walk off to the right before the second
    // spawns facing left.
    PlayerState player(setupAt(20, 3, 2, 10 * 16666));
    for (int i = 0; i < 30; ++i) {
        tick(terrain, player);
    }
    const Marchling& right = byId(player, 0);
    const Marchling& left = byId(player, 1);
    // Keeping them at least 10 pixels apart means neither 5-pixel-wide sprite can reach the column
    // read for the other.
    ASSERT_GE(right.x - left.x, 10);
    ASSERT_FALSE(right.falling);
    ASSERT_FALSE(left.falling);
    // Feet on world row 3: the sprite covers window rows 50 to 59.
    const int row = 55;
    // With filter 1 and triggerImmediate, drawMarchlings draws the left-facing marchling and
    // drawOtherMarchlings draws the rest.
    const auto mine = [&](WrapView& view) { player.drawMarchlings(view, 1, triggerImmediate); };
    const auto others = [&](WrapView& view) { player.drawOtherMarchlings(view, 1, triggerImmediate); };
    EXPECT_EQ(drawAndRead(mine, left.x, row), 0xFFFFFFu);
    EXPECT_EQ(drawAndRead(mine, right.x, row), 0u);
    EXPECT_EQ(drawAndRead(others, left.x, row), 0u);
    EXPECT_EQ(drawAndRead(others, right.x, row), 0xFFFFFFu);

    // A waiting order shows its trigger icon 23 pixels above the feet, reachable or not.
    const auto index = static_cast<uint16_t>(&right - player.marchlings().data());
    ASSERT_TRUE(give(player, {0x00, static_cast<uint8_t>(index), 0x00, activityDigSideways, triggerBlocked}));
    // World row y appears at window row 63 − y. So 23 pixels above the feet at row 3 is world row
    // 26, which is window row 37, where the red icon is read.
    EXPECT_EQ(drawAndRead(mine, right.x, 63 - 26), 0xFF0000u);
}

}  // namespace
