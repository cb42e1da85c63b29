#pragma once

#include <cstddef>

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
