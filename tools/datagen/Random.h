#pragma once

#include <cstdint>

// The generator's only source of variation: a fixed-seed xorshift, so every
// run writes the same bytes.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}

    uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

    // Uniform in [0, n) for n > 0.
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    // Uniform in [lo, hi].
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

private:
    uint32_t state_;
};
