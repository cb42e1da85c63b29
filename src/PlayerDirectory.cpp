/*
 * Keeps each player id's name and guest flag in two maps that update fills together; the lookups
 * never insert.
 */
#include "PlayerDirectory.h"

namespace {

uint64_t fnv1aOfByte(uint8_t byte)
{
    constexpr uint64_t offsetBasis = 0xCBF29CE484222325ull;
    constexpr uint64_t prime = 0x100000001B3ull;
    // One FNV-1a round over a single byte, starting from the offset basis.
    return (offsetBasis ^ byte) * prime;
}

}  // namespace

uint64_t hashPlayerId(const PlayerId& id)
{
    constexpr uint64_t goldenRatio = 0x9E3779B97F4A7C15ull;
    uint64_t hash = 0;
    for (uint8_t byte : id)
        hash ^= fnv1aOfByte(byte) + goldenRatio + (hash << 6) + (hash >> 2);
    return hash;
}

void PlayerDirectory::update(const std::vector<PlayerInfo>& entries)
{
    for (const PlayerInfo& entry : entries) {
        names_[entry.id] = entry.name;
        guests_[entry.id] = entry.guest;
    }
}

const std::string& PlayerDirectory::name(const PlayerId& id) const
{
    // A function-level static gives unknown ids a reference that outlives the call.
    static const std::string unnamed;
    auto found = names_.find(id);
    return found != names_.end() ? found->second : unnamed;
}

bool PlayerDirectory::isGuest(const PlayerId& id) const
{
    auto found = guests_.find(id);
    return found != guests_.end() && found->second;
}
