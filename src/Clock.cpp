#include "Clock.h"

#include <thread>

std::chrono::steady_clock::time_point SteadyClock::now()
{
    return std::chrono::steady_clock::now();
}

void SteadyClock::sleepMilliseconds(long long milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SteadyClock& SteadyClock::instance()
{
    static SteadyClock clock;
    return clock;
}
