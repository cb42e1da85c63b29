#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <imgui.h>

// The colour of map slot i and of team i, and its name as texts show it.
struct TeamColour {
    float red;
    float green;
    float blue;
    const char* name;
};

inline constexpr std::size_t teamColourCount = 4;
extern const TeamColour teamColours[teamColourCount];

// Row i of the table, or grey named "other" for an index the table does not have, so
// that malformed lobby or recording data never reads past it.
const TeamColour& teamColour(std::size_t index);
ImVec4 teamColourVec(std::size_t index, float alpha = 1.0f);

// A colour as red, green, blue and alpha bytes.
using Rgba = std::array<uint8_t, 4>;

// Row i of the table as opaque bytes, each channel times 255 truncated.
Rgba teamColourBytes(std::size_t index);
// 0xAABBGGRR, as the texture cache takes a colour modulation.
uint32_t packColourMod(const Rgba& rgba);
