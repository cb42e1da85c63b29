#pragma once

#include <cstddef>
#include <cstdint>

// Incremental 64-bit hash, so that state objects can hash themselves field by field
// without knowing the algorithm. State is fed through HashFeed, which fixes the bytes of
// every value.
class IHasher {
public:
    virtual ~IHasher() = default;
    virtual void update(const void* data, size_t length) = 0;
    virtual uint64_t digest() = 0;
};
