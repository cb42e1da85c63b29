#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Credentials.h"
#include "LobbyRecords.h"

// Folds each byte's FNV-1a hash into a running hash-combine, starting from 0.
uint64_t hashPlayerId(const PlayerId& id);

struct PlayerIdHash {
    size_t operator()(const PlayerId& id) const { return static_cast<size_t>(hashPlayerId(id)); }
};

// Display names and guest flags of the player ids the server named. Entries are added
// or replaced by PLAYER_NAMES and never removed.
class PlayerDirectory {
public:
    // In order, so a later entry for the same id wins.
    void update(const std::vector<PlayerInfo>& entries);

    // Empty for an id never named. A reference, so that a caller drawing a cut name never
    // copies the whole of a long one; it stays valid for the directory's life and shows a
    // later name of the id.
    const std::string& name(const PlayerId& id) const;
    // False for an id never named.
    bool isGuest(const PlayerId& id) const;

private:
    std::unordered_map<PlayerId, std::string, PlayerIdHash> names_;
    std::unordered_map<PlayerId, bool, PlayerIdHash> guests_;
};
