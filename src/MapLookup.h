#pragma once

#include <stdexcept>

// Reads a value by exact key without inserting. A missing key throws the same
// out-of-range text on every platform, so the fatal-error screen reads alike everywhere.
template <typename Map>
const typename Map::mapped_type& lookup(const Map& map, const typename Map::key_type& key)
{
    auto it = map.find(key);
    if (it == map.end())
        throw std::out_of_range("invalid unordered_map<K, T> key");
    return it->second;
}
