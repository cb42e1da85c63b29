#pragma once

#include <cstdint>
#include <vector>

// An account's id: 8 bytes in every credentials record.
using PlayerId = std::vector<uint8_t>;

// An account: its id and its 16-byte secret.
struct Credentials {
    PlayerId id;
    std::vector<uint8_t> secret;
};
