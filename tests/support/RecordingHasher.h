#pragma once

#include <cstdint>
#include <vector>

#include "IHasher.h"

// Keeps every byte fed, so that tests can compare hashed streams exactly.
class RecordingHasher : public IHasher {
public:
    void update(const void* data, size_t length) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), bytes, bytes + length);
    }
    // Not a real digest: a simple checksum of the stream, for code that wants one.
    uint64_t digest() override
    {
        uint64_t sum = 1469598103934665603ull;
        for (uint8_t byte : bytes_) {
            sum = (sum ^ byte) * 1099511628211ull;
        }
        return sum;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};
