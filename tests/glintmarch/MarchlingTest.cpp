/*
 * Drives single marchlings frame by frame over small terrains built from column heights or ASCII
 * art. It checks walking, climbing, falling, when each trigger starts an activity, and the terrain
 * each activity carves or lays. Each frame calls advance with a player-0 view and then
 * frameAdvance on the world, so terrain changed in one frame is what the next frame sees. y grows
 * upward: a marchling at y = h stands on a column h high, whose top solid pixel is h − 1.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TerrainFixtures.h"
#include "glintmarch/Marchling.h"
#include "glintmarch/OrderCodes.h"

namespace {

// count columns of height h, appended to heights.
std::vector<int> run(std::vector<int> heights, int count, int h)
{
    heights.insert(heights.end(), static_cast<size_t>(count), h);
    return heights;
}

// A marchling with no order, feet at (x, y); facing 1 moves it toward larger x and 0 toward
// smaller x.
Marchling standing(int x, int y, bool right)
{
    Marchling m;
    m.x = x;
    m.y = y;
    m.facing = right ? 1 : 0;
    return m;
}

// One simulation frame for one marchling of player 0: its step, then the end of the frame.
bool frame(TerrainFixture& terrain, Marchling& m, uint8_t walkSpeed = 1)
{
    PlayerTerrainView view(terrain.world(), 0);
    bool hit = false;
    // advance reports through hit whether digging struck terrain it could not remove.
    m.advance(view, walkSpeed, hit);
    terrain.world().frameAdvance();
    return hit;
}

void frames(TerrainFixture& terrain, Marchling& m, int count)
{
    for (int i = 0; i < count; ++i) {
        frame(terrain, m);
    }
}

bool solid(TerrainFixture& terrain, int x, int y)
{
    return terrain.world().isSolid(0, x, y);
}

TEST(MarchlingTest, WalksClimbsUpToFourPixelsAndTurnsAtFive)
{
    struct Case {
        int stepHeight;
        int x;
        int y;
        bool facingRight;
    };
    // Ground is 3 high for x 0..9 and 3 + stepHeight from x 10. The first frame reaches x 9 and
    // the second meets the step. Rises of 0 to 4 are climbed in that frame; a rise of 5 sends the
    // marchling back to x 9 facing left.
    for (const Case& c : {Case{0, 10, 3, true}, Case{1, 10, 4, true}, Case{4, 10, 7, true}, Case{5, 9, 3, false}}) {
        TerrainFixture terrain(columns(run(run({}, 10, 3), 20, 3 + c.stepHeight)));
        Marchling m = standing(8, 3, true);
        frame(terrain, m);
        EXPECT_EQ(m.x, 9);
        frame(terrain, m);
        EXPECT_EQ(m.x, c.x) << c.stepHeight;
        EXPECT_EQ(m.y, c.y) << c.stepHeight;
        EXPECT_EQ(m.facing != 0, c.facingRight) << c.stepHeight;
        EXPECT_FALSE(m.falling);
    }
}

TEST(MarchlingTest, FollowsADropOfFiveWithinTheStepAndFallsFromSix)
{
    // A drop from 10 to 5 is followed within the same step down to y 5, without falling.
    TerrainFixture five(columns(run(run({}, 10, 10), 10, 5)));
    Marchling m = standing(9, 10, true);
    frame(five, m);
    EXPECT_EQ(m.x, 10);
    EXPECT_EQ(m.y, 5);
    frame(five, m);
    EXPECT_EQ(m.x, 11);
    EXPECT_FALSE(m.falling);

    // From 10 down to 4 the step still descends five pixels to y 5. The last pixel becomes a fall
    // in the next frame, and the frame after that lands and walks on to x 11.
    TerrainFixture six(columns(run(run({}, 10, 10), 10, 4)));
    m = standing(9, 10, true);
    frame(six, m);
    EXPECT_EQ(m.x, 10);
    EXPECT_EQ(m.y, 5);
    EXPECT_FALSE(m.falling);
    frame(six, m);
    EXPECT_EQ(m.y, 4);
    EXPECT_EQ(m.x, 10);
    EXPECT_TRUE(m.falling);
    frame(six, m);
    EXPECT_FALSE(m.falling);
    EXPECT_EQ(m.x, 11);
}

TEST(MarchlingTest, FallingDropsAnActiveActivityButKeepsOneWaitingForItsTrigger)
{
    // Both start at y 20 above ground only 3 high, so their first frame is a fall. The active
    // bridge is dropped, while the one waiting for triggerFalling keeps its order.
    TerrainFixture terrain(columns(run({}, 20, 3)));
    Marchling active = standing(5, 20, true);
    active.setOrder(activityBridge, triggerImmediate);
    Marchling waiting = standing(7, 20, true);
    waiting.setOrder(activityBridge, triggerFalling);
    frame(terrain, active);
    frame(terrain, waiting);
    EXPECT_TRUE(active.falling);
    EXPECT_FALSE(active.hasActivity);
    EXPECT_TRUE(waiting.falling);
    EXPECT_TRUE(waiting.hasActivity);
}

TEST(MarchlingTest, DigsDownThroughAThreePixelFloorAndFallsIntoTheCave)
{
    // From the bottom: y 0 is solid, y 1 to 4 is a cave, y 5 to 7 is the floor and y 8 is open.
    // The marchling stands on the floor at y 8.
    TerrainFixture terrain({
        "....................",
        "####################",
        "####################",
        "####################",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "####################",
    });
    Marchling m = standing(10, 8, true);
    m.setOrder(activityDigDown, triggerImmediate);
    // Three frames clear the five pixels x 8 to 12 of row 7 before the marchling sinks. Each later
    // row follows the same pattern of sinking one pixel and then digging for two more frames,
    // until at frame 10 it drops into the cave at y 4, falling and without its activity.
    frames(terrain, m, 3);
    EXPECT_EQ(m.y, 8);
    for (int x = 8; x <= 12; ++x) {
        EXPECT_FALSE(solid(terrain, x, 7)) << x;
    }
    EXPECT_TRUE(solid(terrain, 7, 7));
    EXPECT_TRUE(solid(terrain, 13, 7));
    frame(terrain, m);
    EXPECT_EQ(m.y, 7);
    frames(terrain, m, 2);
    EXPECT_EQ(m.y, 7);
    frame(terrain, m);
    EXPECT_EQ(m.y, 6);
    frames(terrain, m, 2);
    EXPECT_TRUE(m.hasActivity);
    EXPECT_FALSE(m.falling);
    frame(terrain, m);
    EXPECT_EQ(m.y, 4);
    EXPECT_EQ(m.x, 10);
    EXPECT_TRUE(m.falling);
    EXPECT_FALSE(m.hasActivity);
}

TEST(MarchlingTest, DiggingIntoIndestructibleTerrainRaisesTheHitOnceAndEndsTheActivity)
{
    struct Case {
        uint8_t activity;
        std::vector<std::string> art;
        int hitFrame;
    };
    // Each case starts at x 14 facing right on indestructible ground, with a 12-high wall from x
    // 15 for the sideways and upward digs. The hit comes on the given frame and is raised only
    // once in ten frames.
    const std::vector<Case> cases{
        {activityDigDown, columns(run({}, 20, 3), '@'), 3},
        {activityDigSideways, columns(run(run({}, 15, 3), 5, 12), '@'), 4},
        {activityDigUpwards, columns(run(run({}, 15, 3), 5, 12), '@'), 4},
    };
    for (const Case& c : cases) {
        TerrainFixture terrain(c.art);
        Marchling m = standing(14, 3, true);
        m.setOrder(c.activity, triggerImmediate);
        int hits = 0;
        int hitFrame = 0;
        for (int f = 1; f <= 10; ++f) {
            if (frame(terrain, m)) {
                ++hits;
                hitFrame = f;
            }
        }
        EXPECT_EQ(hits, 1) << int(c.activity);
        EXPECT_EQ(hitFrame, c.hitFrame) << int(c.activity);
        EXPECT_FALSE(m.hasActivity) << int(c.activity);
        // The indestructible pixel at (15, 2) survives every case.
        EXPECT_TRUE(solid(terrain, 15, 2)) << int(c.activity);
    }
}

TEST(MarchlingTest, BlockedTriggerStartsDiggingSidewaysInsteadOfTurning)
{
    // Ground is 3 high with a 12-high wall at x 15 to 19. Walking from x 5 reaches x 14 after nine
    // frames, with the order still waiting.
    TerrainFixture terrain(columns(run(run({}, 15, 3), 5, 12)));
    Marchling m = standing(5, 3, true);
    m.setOrder(activityDigSideways, triggerBlocked);
    frames(terrain, m, 9);
    EXPECT_EQ(m.x, 14);
    EXPECT_EQ(m.trigger, triggerBlocked);
    // The tenth frame meets the wall. Instead of turning, the trigger becomes triggerImmediate and
    // digging starts at age 1, still facing right.
    frame(terrain, m);
    EXPECT_EQ(m.x, 14);
    EXPECT_NE(m.facing, 0);
    EXPECT_EQ(m.trigger, triggerImmediate);
    EXPECT_EQ(m.age, 1);
    // Three digging frames open column 15 from y 3 to 8, a six-pixel-high hole, and the following
    // frame steps into it.
    frames(terrain, m, 3);
    for (int y = 3; y <= 8; ++y) {
        EXPECT_FALSE(solid(terrain, 15, y)) << y;
    }
    EXPECT_TRUE(solid(terrain, 15, 9));
    frame(terrain, m);
    EXPECT_EQ(m.x, 15);
    EXPECT_EQ(m.y, 3);

    // Without the order the same marchling turns at the wall.
    TerrainFixture untouched(columns(run(run({}, 15, 3), 5, 12)));
    Marchling plain = standing(5, 3, true);
    frames(untouched, plain, 10);
    EXPECT_EQ(plain.facing, 0);
}

TEST(MarchlingTest, DigUpwardsLeavesTwoPixelsAsAStepAndClimbsThem)
{
    // A 20-high wall stands from x 15. Digging upwards from x 14 leaves y 3 and 4 of column 15 as
    // a two-pixel step, which the fifth frame climbs to stand at y 5.
    TerrainFixture terrain(columns(run(run({}, 15, 3), 5, 20)));
    Marchling m = standing(14, 3, true);
    m.setOrder(activityDigUpwards, triggerImmediate);
    frames(terrain, m, 4);
    EXPECT_TRUE(solid(terrain, 15, 3));
    EXPECT_TRUE(solid(terrain, 15, 4));
    for (int y = 5; y <= 10; ++y) {
        EXPECT_FALSE(solid(terrain, 15, y)) << y;
    }
    frame(terrain, m);
    EXPECT_EQ(m.x, 15);
    EXPECT_EQ(m.y, 5);
}

TEST(MarchlingTest, FallingTriggerLaysTheFirstBrickWhileStandingAtTheEdge)
{
    // Ground 20 high ends at x 14. After four frames the marchling stands on that edge, and the
    // fifth frame fires the falling trigger while it is still standing.
    TerrainFixture terrain(columns(run({}, 15, 20)));
    Marchling m = standing(10, 20, true);
    m.setOrder(activityBridge, triggerFalling);
    frames(terrain, m, 4);
    EXPECT_EQ(m.x, 14);
    EXPECT_EQ(m.trigger, triggerFalling);
    frame(terrain, m);
    EXPECT_EQ(m.trigger, triggerImmediate);
    frames(terrain, m, 6);
    EXPECT_EQ(m.x, 14);
    EXPECT_EQ(m.y, 20);
    // After six laying frames, the twelfth frame moves it onto the first brick, which covers x 15
    // to 17 on row 20, so it stands at x 17, y 21.
    frame(terrain, m);
    EXPECT_EQ(m.x, 17);
    EXPECT_EQ(m.y, 21);
    EXPECT_FALSE(solid(terrain, 18, 20));
    for (int x = 15; x <= 17; ++x) {
        EXPECT_TRUE(solid(terrain, x, 20)) << x;
    }
}

TEST(MarchlingTest, TurnedTriggerRunsTheActivityFromTheStepAfterTheTurn)
{
    TerrainFixture terrain(columns(run(run({}, 15, 3), 5, 12)));
    // From x 13 the first frame reaches x 14 by the wall. The second frame turns the marchling and
    // starts the activity at age 0, and only the third raises age to 1.
    Marchling m = standing(13, 3, true);
    m.setOrder(activityDigDown, triggerTurned);
    frame(terrain, m);
    EXPECT_EQ(m.trigger, triggerTurned);
    frame(terrain, m);
    EXPECT_EQ(m.facing, 0);
    EXPECT_EQ(m.trigger, triggerImmediate);
    EXPECT_EQ(m.age, 0);
    frame(terrain, m);
    EXPECT_EQ(m.x, 14);
    EXPECT_EQ(m.age, 1);
}

TEST(MarchlingTest, BridgeEndsAtAWallTwoPixelsHighAhead)
{
    // Ground is 3 high up to x 19 and a wall 30 high starts at x 20. Each brick takes eight frames
    // and moves the marchling three right and one up: x 13, y 4 after 8 frames, and x 19, y 6
    // after 24.
    TerrainFixture terrain(columns(run(run({}, 20, 3), 10, 30)));
    Marchling m = standing(10, 3, true);
    m.setOrder(activityBridge, triggerImmediate);
    frames(terrain, m, 8);
    EXPECT_EQ(m.x, 13);
    EXPECT_EQ(m.y, 4);
    frames(terrain, m, 16);
    EXPECT_EQ(m.x, 19);
    EXPECT_EQ(m.y, 6);
    EXPECT_TRUE(m.hasActivity);
    frames(terrain, m, 8);
    EXPECT_FALSE(m.hasActivity);
    EXPECT_EQ(m.x, 19);
    // Bricks climb one row per three columns: x 11 to 13 on row 3, 14 to 16 on row 4, and 17 to 19
    // on row 5.
    for (int x = 11; x <= 19; ++x) {
        EXPECT_TRUE(solid(terrain, x, 3 + (x - 11) / 3)) << x;
    }
}

TEST(MarchlingTest, BridgeIntoOpenSpaceLaysTwentyEightBricksThenWaitsUntilAge320)
{
    for (const uint8_t activity : {activityBridge, activityHorizontalBridge}) {
        const bool rising = activity == activityBridge;
        // Ground reaches only to x 10, so every brick is laid over open space. 28 bricks at eight
        // frames each take 224 frames and move the marchling 84 right. The rising bridge also
        // lifts it 28, while the horizontal one keeps it at y 20.
        TerrainFixture terrain(columns(run({}, 11, 20)));
        Marchling m = standing(10, 20, true);
        m.setOrder(activity, triggerImmediate);
        frames(terrain, m, 224);
        EXPECT_EQ(m.x, 10 + 84);
        EXPECT_EQ(m.y, rising ? 20 + 28 : 20);
        EXPECT_TRUE(solid(terrain, 94, m.y - 1));
        EXPECT_FALSE(solid(terrain, 95, m.y - 1));
        // With its bricks used up it waits in place. At 320 frames in all it still has the
        // activity, the 321st frame ends it, and the 322nd walks on to x 95.
        frames(terrain, m, 96);
        EXPECT_EQ(m.x, 94);
        EXPECT_TRUE(m.hasActivity);
        frame(terrain, m);
        EXPECT_FALSE(m.hasActivity);
        EXPECT_EQ(m.x, 94);
        frame(terrain, m);
        EXPECT_EQ(m.x, 95);
    }
}

TEST(MarchlingTest, BlockerPillarIsFivePixelsHighAndTurnsWalkersFromBothSides)
{
    TerrainFixture terrain(columns(run({}, 40, 3)));
    Marchling blocker = standing(20, 3, true);
    blocker.setOrder(activityBlock, triggerImmediate);
    Marchling fromLeft = standing(15, 3, true);
    Marchling fromRight = standing(25, 3, false);
    PlayerTerrainView view(terrain.world(), 0);
    // All three advance within one frame before frameAdvance. From the first frame on, the walkers
    // meet the pillar the blocker placed: solid x 20 from y 3 to 7.
    for (int f = 0; f < 12; ++f) {
        bool hit = false;
        blocker.advance(view, 1, hit);
        fromLeft.advance(view, 1, hit);
        fromRight.advance(view, 1, hit);
        terrain.world().frameAdvance();
        if (f == 0) {
            for (int y = 3; y <= 7; ++y) {
                EXPECT_TRUE(solid(terrain, 20, y)) << y;
            }
            EXPECT_FALSE(solid(terrain, 20, 8));
        }
    }
    EXPECT_EQ(blocker.x, 20);
    EXPECT_TRUE(blocker.hasActivity);
    EXPECT_EQ(fromLeft.facing, 0);
    EXPECT_LE(fromLeft.x, 19);
    EXPECT_NE(fromRight.facing, 0);
    EXPECT_GE(fromRight.x, 21);
}

TEST(MarchlingTest, OnlyPlainWalkersTakeSeveralStepsPerFrame)
{
    TerrainFixture terrain(columns(run({}, 60, 3)));
    Marchling plain = standing(10, 3, true);
    // The waiting order alone holds the ordered marchling to one pixel at walk speed 3, while the
    // plain one moves three.
    Marchling ordered = standing(10, 3, true);
    ordered.setOrder(activityDigSideways, triggerBlocked);
    frame(terrain, plain, 3);
    frame(terrain, ordered, 3);
    EXPECT_EQ(plain.x, 13);
    EXPECT_EQ(ordered.x, 11);
}

TEST(MarchlingTest, PositionWrapsAcrossAWrappingEdge)
{
    // Ground spans the whole 256-pixel width, so a step left from x 0 across the wrapping edge
    // lands at x 255 at the same height.
    TerrainFixture terrain(columns(run({}, 256, 3)), 1, 0, 1, true, false);
    Marchling m = standing(0, 3, false);
    frame(terrain, m);
    EXPECT_EQ(m.x, 255);
    EXPECT_EQ(m.y, 3);
}

}  // namespace
