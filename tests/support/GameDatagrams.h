#pragma once

#include <cstdint>
#include <vector>

#include "WireWriter.h"

// The first byte of a datagram of that kind.
inline constexpr uint8_t kindByte(DatagramKind kind)
{
    return static_cast<uint8_t>(kind);
}

// A game server's confirm of a hello.
inline std::vector<uint8_t> confirmDatagram()
{
    return {kindByte(DatagramKind::confirm)};
}

// A client's hello to a game server: the game's authentication token.
inline std::vector<uint8_t> helloDatagram(uint64_t token)
{
    return WireWriter(DatagramKind::hello).u64(token).bytes();
}

// An order datagram as it must look on the wire: the newest frame it holds, the count of
// the peer's frames acknowledged, then the entries, newest first.
inline std::vector<uint8_t> orderDatagram(uint64_t newestFrame, uint64_t acknowledged,
                                          const std::vector<std::vector<uint8_t>>& entries)
{
    WireWriter out(DatagramKind::orders);
    out.u64(newestFrame).u64(acknowledged).u8(static_cast<uint8_t>(entries.size()));
    for (const std::vector<uint8_t>& entry : entries)
        out.u8(static_cast<uint8_t>(entry.size())).raw(entry);
    return out.bytes();
}
