#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The value at the given fraction (0.99 for p99, 1 for the maximum) of a non-empty sample.
inline double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t index =
        std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}

// The mean of a non-empty sample.
inline double mean(const std::vector<double>& values)
{
    double total = 0;
    for (double value : values)
        total += value;
    return total / static_cast<double>(values.size());
}
