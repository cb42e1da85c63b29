#pragma once

#include <chrono>

// The steady clock and the millisecond sleep of the frame loop, replaceable in tests.
class IClock {
public:
    virtual ~IClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleepMilliseconds(long long milliseconds) = 0;
};

// The real clock.
class SteadyClock : public IClock {
public:
    std::chrono::steady_clock::time_point now() override;
    void sleepMilliseconds(long long milliseconds) override;

    static SteadyClock& instance();
};
