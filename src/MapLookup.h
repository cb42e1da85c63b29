#pragma once

#include <map>
#include <stdexcept>

// The text of a missing key: the same out-of-range text on every platform, so the
// fatal-error screen reads alike everywhere.
template <typename Map>
inline constexpr const char* missingKeyText = "invalid unordered_map<K, T> key";
template <typename K, typename T, typename Compare, typename Allocator>
inline constexpr const char* missingKeyText<std::map<K, T, Compare, Allocator>> = "invalid map<K, T> key";

// Reads a value by exact key without inserting; a missing key throws std::out_of_range.
template <typename Map>
const typename Map::mapped_type& lookup(const Map& map, const typename Map::key_type& key)
{
    auto it = map.find(key);
    if (it == map.end())
        throw std::out_of_range(missingKeyText<Map>);
    return it->second;
}
