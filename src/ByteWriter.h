#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

// Appends little-endian fixed-width values to a growing byte array, the building block
// of every wire and file format.
class ByteWriter {
public:
    void writeU8(uint8_t value) { bytes_.push_back(value); }
    void writeBool(bool value) { writeU8(value ? 1 : 0); }
    void writeU16(uint16_t value) { writeLittleEndian(value, 2); }
    void writeI16(int16_t value) { writeU16(static_cast<uint16_t>(value)); }
    void writeU32(uint32_t value) { writeLittleEndian(value, 4); }
    void writeU64(uint64_t value) { writeLittleEndian(value, 8); }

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

private:
    void writeLittleEndian(uint64_t value, int byteCount)
    {
        for (int i = 0; i < byteCount; ++i)
            bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    std::vector<uint8_t> bytes_;
};
