#pragma once

#include <chrono>

#include "Clock.h"

// The schedule of display frames: 60 a second, held by frameStart rather than by sleeps.
struct FrameClock {
    std::chrono::steady_clock::time_point frameStart;
    int framesPerSecond = 60;
    double framePeriod = 1.0 / 60;
    IClock* clock = &SteadyClock::instance();

    // The frame period given to online games, in whole microseconds.
    long long framePeriodMicros() const { return 1000000 / framesPerSecond; }
};
