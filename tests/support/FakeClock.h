#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "Clock.h"

// A clock that moves only when told; sleeps are recorded and move it by their length.
// The wall clock moves with the steady one.
class FakeClock : public IClock {
public:
    std::chrono::steady_clock::time_point now() override { return now_; }
    int64_t systemTicks() override
    {
        using Ticks = std::chrono::duration<int64_t, std::ratio<1, systemTicksPerSecond>>;
        return wallAtStart_ + std::chrono::duration_cast<Ticks>(now_ - start_).count();
    }
    void sleepMilliseconds(long long milliseconds) override
    {
        sleeps.push_back(milliseconds);
        now_ += std::chrono::milliseconds(milliseconds) + sleepOverrun;
    }
    void advance(std::chrono::nanoseconds by) { now_ += by; }
    // Sets the wall clock's present reading; it goes on moving with the steady clock.
    void setSystemTicks(int64_t ticks) { wallAtStart_ = ticks - (systemTicks() - wallAtStart_); }

    std::vector<long long> sleeps;
    std::chrono::nanoseconds sleepOverrun{0};

private:
    static constexpr std::chrono::steady_clock::time_point start_{std::chrono::seconds(1000)};
    std::chrono::steady_clock::time_point now_ = start_;
    int64_t wallAtStart_ = 1'700'000'000 * systemTicksPerSecond;  // November 2023
};
