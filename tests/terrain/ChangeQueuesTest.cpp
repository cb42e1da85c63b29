/*
 * Checks the colour that ChangeQueues::displayColour gives for pixel (7, 9) from its terrain
 * colour and the changes queued for it. Each table case places its changes in frames 0 to 2 and
 * then asks about frames from to 2.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ChangeQueues.h"

namespace {

constexpr uint32_t solidColour = 0xFE112233;

TEST(ChangeQueuesTest, DisplayColourShowsPendingChanges)
{
    struct Change {
        int frame;
        bool fill;
    };
    struct Case {
        const char* name;
        std::vector<Change> changes;
        uint32_t pixel;
        int from;
        uint32_t expected;
    };
    // A pending fill shows as 0x88FFFFFF, and as the fainter 0x66FFFFFF when a clear falls in the
    // same frame, whatever their order. A pending clear keeps the terrain colour at alpha 0x88,
    // and a clear of empty pixel 0 stays 0.
    const std::vector<Case> cases = {
        {"nothing pending", {}, solidColour, 0, solidColour},
        {"fill", {{1, true}}, 0, 0, 0x88FFFFFF},
        {"fill and clear in one frame", {{1, false}, {1, true}}, 0, 0, 0x66FFFFFF},
        {"fill after clear", {{0, false}, {2, true}}, solidColour, 0, 0x88FFFFFF},
        {"clear of terrain", {{2, false}}, solidColour, 0, 0x88112233},
        {"clear of nothing", {{2, false}}, 0, 0, 0},
        {"outside the range", {{0, true}}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // Changes go to the newest frame; two advances move the first ones to frame 0.
        ChangeQueues queues(3);
        for (int frame = 0; frame < 3; ++frame) {
            for (const Change& change : c.changes) {
                if (change.frame == frame) {
                    change.fill ? queues.addFilled(7, 9) : queues.addCleared(7, 9);
                }
            }
            // A fill of the neighbouring pixel (8, 9) in every frame must not affect the answer
            // for (7, 9).
            queues.addFilled(8, 9);
            if (frame < 2) {
                queues.frameAdvance();
            }
        }
        EXPECT_EQ(queues.displayColour(7, 9, c.pixel, c.from, 2), c.expected) << c.name;
    }
}

}  // namespace
