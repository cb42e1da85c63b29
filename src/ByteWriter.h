#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

// Appends little-endian fixed-width values to a growing byte array; with ByteReader the
// one codec of every wire and file format and of every state hash feed (HashFeed).
class ByteWriter {
public:
    ByteWriter() = default;
    // Appends after the bytes given.
    explicit ByteWriter(std::vector<uint8_t> start) : bytes_(std::move(start)) {}

    void writeU8(uint8_t value) { bytes_.push_back(value); }
    // 1 or 0.
    void writeBool(bool value) { writeU8(value ? 1 : 0); }
    void writeU16(uint16_t value) { writeLittleEndian(value, 2); }
    void writeI16(int16_t value) { writeU16(static_cast<uint16_t>(value)); }
    void writeU32(uint32_t value) { writeLittleEndian(value, 4); }
    void writeI32(int32_t value) { writeU32(static_cast<uint32_t>(value)); }
    void writeU64(uint64_t value) { writeLittleEndian(value, 8); }
    void writeI64(int64_t value) { writeU64(static_cast<uint64_t>(value)); }

    // The only big-endian values of the formats: the lobby frame length and the CRC-16
    // of the credentials text.
    void writeU16BigEndian(uint16_t value) { writeBigEndian(value, 2); }
    void writeU32BigEndian(uint32_t value) { writeBigEndian(value, 4); }

    // Every value as writeU32 would write it, in order.
    void writeU32Array(std::span<const uint32_t> values)
    {
        const size_t start = bytes_.size();
        bytes_.resize(start + 4 * values.size());
        uint8_t* out = bytes_.data() + start;
        for (uint32_t value : values) {
            for (int i = 0; i < 4; ++i)
                *out++ = static_cast<uint8_t>(value >> (8 * i));
        }
    }

    void writeRaw(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

    // A 64-bit length followed by the bytes: the form of every bytes and string field.
    void writeSizedBytes(std::span<const uint8_t> data)
    {
        writeU64(data.size());
        writeRaw(data);
    }

    void writeSizedString(std::string_view text)
    {
        writeSizedBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::exchange(bytes_, {}); }
    // Empties the array and keeps its storage for the next values.
    void clear() { bytes_.clear(); }

private:
    void writeLittleEndian(uint64_t value, int byteCount)
    {
        for (int i = 0; i < byteCount; ++i)
            bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    void writeBigEndian(uint64_t value, int byteCount)
    {
        for (int i = byteCount - 1; i >= 0; --i)
            bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    std::vector<uint8_t> bytes_;
};
