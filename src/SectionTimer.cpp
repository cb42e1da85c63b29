#include "SectionTimer.h"

void SectionTimer::mark(const std::string& name, const FrameClock& clock)
{
    auto sinceStart = std::chrono::duration_cast<std::chrono::nanoseconds>(clock.clock->now() - clock.frameStart);
    double t = static_cast<double>(sinceStart.count()) / 1e9 / clock.framePeriod;
    double sample = t - lastPosition_;
    lastPosition_ = t;
    std::deque<double>& window = sections_[name];
    if (window.empty())
        window.assign(windowSize, 0.0);
    window.push_back(sample);
}

void SectionTimer::nextFrame()
{
    for (auto& [name, window] : sections_) {
        // A section not timed since the last roll still gets a sample for that period.
        if (window.size() == windowSize)
            window.push_back(0.0);
        window.pop_front();
    }
    lastPosition_ = 0.0;
}
