#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

// Reads little-endian fixed-width values from a cursor with a count of remaining bytes;
// with ByteWriter the one codec of every wire and file format. Every read returns false
// on a shortfall, so wire and file data can never make it read past the end; a single
// value or sized field that runs short leaves the cursor unmoved.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : cursor_(data), remaining_(size) {}
    explicit ByteReader(std::span<const uint8_t> data) : ByteReader(data.data(), data.size()) {}

    // Runs read over a ByteReader of the bytes at cursor and leaves cursor and remaining
    // past what it consumed: the form of the decoders that work on a cursor and a count.
    template <typename Read>
    static bool readAtCursor(const uint8_t*& cursor, size_t& remaining, Read read)
    {
        ByteReader in(cursor, remaining);
        const bool complete = read(in);
        cursor = in.cursor_;
        remaining = in.remaining_;
        return complete;
    }

    const uint8_t* cursor() const { return cursor_; }
    size_t remaining() const { return remaining_; }

    bool readU8(uint8_t& out) { return readLittleEndian(out); }
    bool readU16(uint16_t& out) { return readLittleEndian(out); }
    bool readU32(uint32_t& out) { return readLittleEndian(out); }
    bool readU64(uint64_t& out) { return readLittleEndian(out); }
    bool readI16(int16_t& out) { return readSigned<uint16_t>(out); }
    bool readI32(int32_t& out) { return readSigned<uint32_t>(out); }
    bool readI64(int64_t& out) { return readSigned<uint64_t>(out); }

    // The only big-endian values of the formats: the lobby frame length and the CRC-16
    // of the credentials text.
    bool readU16BigEndian(uint16_t& out) { return readBigEndian(out); }
    bool readU32BigEndian(uint32_t& out) { return readBigEndian(out); }

    // Any non-zero byte counts as true.
    bool readBool(bool& out)
    {
        uint8_t byte = 0;
        if (!readU8(byte))
            return false;
        out = byte != 0;
        return true;
    }

    bool readRaw(void* out, size_t length)
    {
        if (length > remaining_)
            return false;
        if (length > 0)
            std::memcpy(out, cursor_, length);
        advance(length);
        return true;
    }

    // The next length bytes, without copying; the view lives as long as the data read.
    bool readView(size_t length, std::span<const uint8_t>& out)
    {
        if (length > remaining_)
            return false;
        out = {cursor_, length};
        advance(length);
        return true;
    }

    // A 64-bit length and that many bytes; the length is checked against what remains
    // before anything is allocated.
    bool readSizedBytes(std::vector<uint8_t>& out) { return readSized(out); }
    bool readSizedString(std::string& out) { return readSized(out); }

    // The vector readers refuse a count that the bytes remaining cannot hold at the
    // element's smallest encoded size, before anything is allocated, so a count never
    // buys more memory than the data could fill; the target then keeps its old elements.
    // Otherwise they resize the target to the count and decode the elements in place; at
    // a shortfall the elements decoded so far keep their new values.
    bool readU16Vector(std::vector<uint16_t>& out)
    {
        return readVector(out, sizeof(uint16_t), [this](uint16_t& element) { return readU16(element); });
    }
    bool readSizedBytesVector(std::vector<std::vector<uint8_t>>& out)
    {
        return readVector(out, sizeof(uint64_t),
                          [this](std::vector<uint8_t>& element) { return readSizedBytes(element); });
    }
    bool readSizedStringVector(std::vector<std::string>& out)
    {
        return readVector(out, sizeof(uint64_t), [this](std::string& element) { return readSizedString(element); });
    }
    bool readI16Vector(std::vector<int16_t>& out)
    {
        return readVector(out, sizeof(int16_t), [this](int16_t& element) { return readI16(element); });
    }
    // One byte per element, any non-zero byte true; a count within the bytes remaining
    // always finds its bytes.
    bool readBoolVector(std::vector<bool>& out)
    {
        uint64_t count = 0;
        if (!readU64(count))
            return false;
        if (count > remaining_)
            return false;
        out.resize(static_cast<size_t>(count));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = cursor_[i] != 0;
        advance(out.size());
        return true;
    }
    // The same in-place decoding for any element type, with the element's own reader and
    // its smallest encoded size in bytes (at least 1); a count above maxCount is refused
    // as well.
    template <typename Element, typename ReadElement>
    bool readElements(std::vector<Element>& out, size_t minElementSize, ReadElement readElement,
                      uint64_t maxCount = UINT64_MAX)
    {
        return readVector(out, minElementSize, readElement, maxCount);
    }

private:
    void advance(size_t length)
    {
        cursor_ += length;
        remaining_ -= length;
    }

    template <typename T>
    bool readLittleEndian(T& out)
    {
        if (remaining_ < sizeof(T))
            return false;
        T value = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            value = static_cast<T>(value | static_cast<T>(static_cast<T>(cursor_[i]) << (8 * i)));
        out = value;
        advance(sizeof(T));
        return true;
    }

    template <typename T>
    bool readBigEndian(T& out)
    {
        if (remaining_ < sizeof(T))
            return false;
        T value = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            value = static_cast<T>(static_cast<T>(value << 8) | cursor_[i]);
        out = value;
        advance(sizeof(T));
        return true;
    }

    template <typename Unsigned, typename Signed>
    bool readSigned(Signed& out)
    {
        Unsigned value = 0;
        if (!readLittleEndian(value))
            return false;
        out = static_cast<Signed>(value);
        return true;
    }

    template <typename Container>
    bool readSized(Container& out)
    {
        const uint8_t* start = cursor_;
        size_t startRemaining = remaining_;
        uint64_t length = 0;
        if (!readU64(length))
            return false;
        if (length > remaining_) {
            cursor_ = start;
            remaining_ = startRemaining;
            return false;
        }
        out.assign(cursor_, cursor_ + length);
        advance(static_cast<size_t>(length));
        return true;
    }

    template <typename Element, typename ReadElement>
    bool readVector(std::vector<Element>& out, size_t minElementSize, ReadElement readElement,
                    uint64_t maxCount = UINT64_MAX)
    {
        uint64_t count = 0;
        if (!readU64(count))
            return false;
        if (count > remaining_ / minElementSize || count > maxCount)
            return false;
        out.resize(static_cast<size_t>(count));
        for (Element& element : out) {
            if (!readElement(element))
                return false;
        }
        return true;
    }

    const uint8_t* cursor_;
    size_t remaining_;
};
