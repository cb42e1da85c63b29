#pragma once

#include <chrono>
#include <vector>

#include "Clock.h"

// A clock that moves only when told; sleeps are recorded and move it by their length.
class FakeClock : public IClock {
public:
    std::chrono::steady_clock::time_point now() override { return now_; }
    void sleepMilliseconds(long long milliseconds) override
    {
        sleeps.push_back(milliseconds);
        now_ += std::chrono::milliseconds(milliseconds) + sleepOverrun;
    }
    void advance(std::chrono::nanoseconds by) { now_ += by; }

    std::vector<long long> sleeps;
    std::chrono::nanoseconds sleepOverrun{0};

private:
    std::chrono::steady_clock::time_point now_{std::chrono::seconds(1000)};
};
