#pragma once

#include <concepts>
#include <cstdint>
#include <span>

#include "ByteWriter.h"
#include "IHasher.h"

// Feeds state to a hasher the one way every checksum is fed: an integer as its
// fixed-width little-endian bytes, a boolean as one byte 1 or 0, encoded by ByteWriter,
// so that two hosts that hold the same state give the same digest whatever their byte
// order. Each value reaches the hasher when it is fed.
class HashFeed {
public:
    explicit HashFeed(IHasher& hasher) : hasher_(hasher) {}

    template <std::integral T>
    requires(!std::same_as<T, bool>) void feed(T value)
    {
        if constexpr (sizeof(T) == 1)
            bytes_.writeU8(static_cast<uint8_t>(value));
        else if constexpr (sizeof(T) == 2)
            bytes_.writeU16(static_cast<uint16_t>(value));
        else if constexpr (sizeof(T) == 4)
            bytes_.writeU32(static_cast<uint32_t>(value));
        else {
            static_assert(sizeof(T) == 8);
            bytes_.writeU64(static_cast<uint64_t>(value));
        }
        flush();
    }

    void feed(bool value)
    {
        bytes_.writeBool(value);
        flush();
    }

    // Every value as feed(uint32_t) would feed it, in order.
    void feedEach(std::span<const uint32_t> values);

private:
    void flush();

    IHasher& hasher_;
    ByteWriter bytes_;
};
