/*
 * Backs IClock with std::chrono: the steady clock for durations, the system clock for wall time,
 * and a thread sleep.
 */
#include "Clock.h"

#include <thread>

std::chrono::steady_clock::time_point SteadyClock::now()
{
    return std::chrono::steady_clock::now();
}

int64_t SteadyClock::systemTicks()
{
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, systemTicksPerSecond>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void SteadyClock::sleepMilliseconds(long long milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SteadyClock& SteadyClock::instance()
{
    // A function-local static, built on the first call.
    static SteadyClock clock;
    return clock;
}

uint64_t millisecondsSince1970(IClock& clock)
{
    // Truncating division: 15,000,000 ticks give 1,500 milliseconds.
    return static_cast<uint64_t>(clock.systemTicks() / systemTicksPerMillisecond);
}
