#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An account's id: playerIdSize bytes in every credentials record.
using PlayerId = std::vector<uint8_t>;
constexpr size_t playerIdSize = 8;

// An account: its id and its secret of credentialsSecretSize bytes.
constexpr size_t credentialsSecretSize = 16;
struct Credentials {
    PlayerId id;
    std::vector<uint8_t> secret;
};
