#pragma once

#include <cstdint>

// The image of "The Empty Berth", the one map that Skyvanes and Snarvels share, and the
// digest of the shipped file as loaded (hashSurface).
inline constexpr const char* emptyBerthImageFile = "skyvanes.png";
inline constexpr uint64_t emptyBerthImageDigest = 0xb182e0f4f89fdced;
