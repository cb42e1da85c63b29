#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "SettingDescriptor.h"

// One set of values of a game's settings, keyed by exact setting name. Read values with
// lookup() from MapLookup.h: a reader never inserts, and a missing name is an error.
struct GameSettings {
    std::unordered_map<std::string, std::string> strings;
    std::unordered_map<std::string, int32_t> ints;
};

// Every described setting at its default; a later descriptor of the same name wins.
GameSettings makeDefaultSettings(const std::vector<SettingDescriptor>& descriptors);

// Both the choice and the number settings are equal.
bool settingsEqual(const GameSettings& a, const GameSettings& b);
