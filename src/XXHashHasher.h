#pragma once

#include "IHasher.h"

struct XXH3_state_s;

// XXH3 64-bit with seed 0 over everything fed so far; digest() does not end the stream.
class XXHashHasher : public IHasher {
public:
    XXHashHasher();
    ~XXHashHasher() override;
    XXHashHasher(const XXHashHasher&) = delete;
    XXHashHasher& operator=(const XXHashHasher&) = delete;

    void update(const void* data, size_t length) override;
    uint64_t digest() override;

private:
    XXH3_state_s* state_;
};
