#pragma once

#include <cstdint>
#include <string>

// Counters a datagram channel may report; the network order source prints them when
// a stall lasts long.
struct TransportDiagnostics {
    uint64_t sent = 0;
    uint64_t recv = 0;
    uint64_t send_fail = 0;
    uint64_t recv_fail = 0;
    uint64_t last_send = 0;
    uint64_t last_recv = 0;
    uint64_t buffered = 0;
    std::string dc;
    std::string pc;
    std::string ice;
};
