#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "IDatagramChannel.h"
#include "LobbyMessages.h"

// The fakes write their messages and datagrams byte by byte with this, never with the
// client's encoders, so that a codec fault cannot hide behind the same fault on the
// server side. Tests use it to build expected, malformed and hostile bytes.
class WireWriter {
public:
    explicit WireWriter(LobbyMessageType type) : WireWriter(static_cast<uint8_t>(type)) {}
    explicit WireWriter(DatagramKind kind) : WireWriter(static_cast<uint8_t>(kind)) {}
    explicit WireWriter(uint8_t type) { bytes_.push_back(type); }
    WireWriter() = default;

    WireWriter& u8(uint8_t v)
    {
        bytes_.push_back(v);
        return *this;
    }
    WireWriter& u16(uint16_t v) { return little(v, 2); }
    WireWriter& i16(int16_t v) { return little(static_cast<uint16_t>(v), 2); }
    WireWriter& u32(uint32_t v) { return little(v, 4); }
    WireWriter& i32(int32_t v) { return little(static_cast<uint32_t>(v), 4); }
    WireWriter& u64(uint64_t v) { return little(v, 8); }
    WireWriter& i64(int64_t v) { return little(static_cast<uint64_t>(v), 8); }
    // The one big-endian value of the lobby protocol: a frame's length.
    WireWriter& u32BigEndian(uint32_t v)
    {
        for (int i = 3; i >= 0; --i)
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    WireWriter& boolean(bool v) { return u8(v ? 1 : 0); }
    WireWriter& raw(const std::vector<uint8_t>& data)
    {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    WireWriter& sized(const std::vector<uint8_t>& data)
    {
        u64(data.size());
        return raw(data);
    }
    WireWriter& text(std::string_view s)
    {
        u64(s.size());
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    WireWriter& little(uint64_t v, int count)
    {
        for (int i = 0; i < count; ++i)
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }

    std::vector<uint8_t> bytes_;
};

// A lobby frame: the 32-bit big-endian length, then the message.
inline std::vector<uint8_t> framed(const std::vector<uint8_t>& message)
{
    return WireWriter().u32BigEndian(static_cast<uint32_t>(message.size())).raw(message).bytes();
}
