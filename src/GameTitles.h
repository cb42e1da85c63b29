#pragma once

// The games' titles: each game's name in the registry and in room configurations, and the
// name its high-score lists and rating tables carry.
inline constexpr const char* glintmarchTitle = "Glintmarch";
inline constexpr const char* skyvanesTitle = "Skyvanes";
inline constexpr const char* snarvelsTitle = "Snarvels";
