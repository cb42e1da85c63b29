#pragma once

#include <deque>
#include <string>
#include <unordered_map>

#include "FrameClock.h"

// The last 50 frame periods of each named section of the frame, as fractions of the
// period, for the timings window.
class SectionTimer {
public:
    static constexpr size_t windowSize = 50;

    // Ends a section: the time since the previous mark goes to the section's window.
    void mark(const std::string& name, const FrameClock& clock);
    // Rolls every window by one frame period.
    void nextFrame();

    const std::unordered_map<std::string, std::deque<double>>& sections() const { return sections_; }

private:
    std::unordered_map<std::string, std::deque<double>> sections_;
    double lastPosition_ = 0.0;
};
