#include <gtest/gtest.h>

#include "FakeClock.h"
#include "SectionTimer.h"

namespace {

using namespace std::chrono;

TEST(SectionTimer, NewSectionStartsWithFiftyZerosAndRollsEveryPeriod)
{
    FakeClock clock;
    FrameClock frame;
    frame.clock = &clock;
    frame.frameStart = clock.now();
    SectionTimer timer;

    clock.advance(nanoseconds(16666667 / 4));  // a quarter of the period
    timer.mark("events", frame);
    const auto& events = timer.sections().at("events");
    ASSERT_EQ(events.size(), 51u);
    EXPECT_NEAR(events.back(), 0.25, 1e-6);
    EXPECT_EQ(events.front(), 0.0);

    clock.advance(nanoseconds(16666667 / 2));
    timer.mark("rendering", frame);
    EXPECT_NEAR(timer.sections().at("rendering").back(), 0.5, 1e-6);

    timer.nextFrame();
    EXPECT_EQ(timer.sections().at("events").size(), 50u);
    // Not timed in the next period: the roll adds a zero for it.
    timer.nextFrame();
    EXPECT_EQ(timer.sections().at("events").size(), 50u);
    EXPECT_EQ(timer.sections().at("events").back(), 0.0);
}

}  // namespace
