#pragma once

#include <chrono>
#include <cstdint>

// Wall-clock readings are counted in 100-nanosecond ticks since 1970-01-01 UTC, the unit of
// the server log's time stamps.
inline constexpr int64_t systemTicksPerSecond = 10'000'000;
inline constexpr int64_t systemTicksPerMillisecond = 10'000;

// The steady clock of the frame loop, the wall clock and the millisecond sleep,
// replaceable in tests.
class IClock {
public:
    virtual ~IClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    // The wall clock in 100-nanosecond ticks since 1970; it may jump when the system's
    // time is set, so durations are measured with now().
    virtual int64_t systemTicks() = 0;
    virtual void sleepMilliseconds(long long milliseconds) = 0;
};

// The real clock.
class SteadyClock : public IClock {
public:
    std::chrono::steady_clock::time_point now() override;
    int64_t systemTicks() override;
    void sleepMilliseconds(long long milliseconds) override;

    static SteadyClock& instance();
};

// The clock's wall-clock reading in milliseconds since 1970 (the time of a game record).
uint64_t millisecondsSince1970(IClock& clock);
