#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "Fonts.h"
#include "ImGuiTestFrame.h"
#include "snarvels/SnarvelsScoreboard.h"

using ::testing::ElementsAre;

namespace {

TEST(SnarvelsScoreboard, ListsHigherScoresFirstThenLongerBodies)
{
    EXPECT_EQ(scoreboardOrder({300, 300}, {128000, 153600}), (std::vector<size_t>{1, 0}));
    EXPECT_EQ(scoreboardOrder({10, 300, 20, 300}, {0, 5, 900, 5}), (std::vector<size_t>{1, 3, 2, 0}));
    EXPECT_TRUE(scoreboardOrder({}, {}).empty());
}

TEST(SnarvelsScoreboard, MultiplierGrowsEveryFourHundredPixelsUpToFive)
{
    struct Case {
        int32_t pixels;
        float multiplier;
    };
    const Case cases[] = {{0, 1.0f}, {399, 1.0f}, {400, 1.5f}, {1199, 2.0f}, {1200, 2.5f}, {3200, 5.0f}, {9000, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        EXPECT_EQ(exitMultiplier(c.pixels * 256), c.multiplier);
    }
}

TEST(SnarvelsScoreboard, ShowsNamesScoresTimeAndTheMultiplierAboveOne)
{
    ImGuiTestFrame ui;
    ScoreboardInput input;
    input.names = {"ann", "bo", "cy"};
    input.slots = {0, 1, 2};
    input.scores = {15, 3000, 15};
    input.targetLengths = {128000, 0, 153600};
    input.localTargetLength = 99 * 256;
    input.remainingMicroseconds = 125'500'000;
    auto draw = [&] { drawScoreboard(ui.fonts(), input); };
    EXPECT_THAT(ImGuiTestFrame::lines(ui.frame(draw)),
                ElementsAre("bo: 3000", "cy: 15", "ann: 15", "Time remaining: 02:05"));

    input.localTargetLength = 400 * 256;
    EXPECT_THAT(ImGuiTestFrame::lines(ui.frame(draw)),
                ElementsAre("bo: 3000", "cy: 15", "ann: 15", "Time remaining: 02:05", "Score multiplier: 1.5"));
}

TEST(SnarvelsScoreboard, MissingSmallFontIsAnOutOfRangeError)
{
    ImGuiTestFrame ui;
    Fonts withoutSmall = ui.fonts();
    withoutSmall.fonts.erase(0);
    ScoreboardInput input;
    EXPECT_EQ(errorOf<std::out_of_range>([&] { ui.frame([&] { drawScoreboard(withoutSmall, input); }); }),
              "invalid map<K, T> key")
        << "drawn without its font";
}

}  // namespace
