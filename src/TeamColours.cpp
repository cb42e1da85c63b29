/*
 * Holds the four team colours and turns a team index into an ImGui colour, opaque bytes or a
 * packed modulation value, with grey for any index outside the table.
 */
#include "TeamColours.h"

const TeamColour teamColours[teamColourCount] = {
    {0.0f, 1.0f, 0.5f, "green"},
    {0.0f, 0.5f, 1.0f, "blue"},
    {0.9f, 0.87f, 0.27f, "yellow"},
    {0.61f, 0.24f, 0.58f, "purple"},
};

const TeamColour& teamColour(std::size_t index)
{
    static const TeamColour other{0.7f, 0.7f, 0.7f, "other"};
    // Any index of four or more, including a huge value from bad data, gets the grey entry.
    return index < teamColourCount ? teamColours[index] : other;
}

ImVec4 teamColourVec(std::size_t index, float alpha)
{
    const TeamColour& colour = teamColour(index);
    return ImVec4(colour.red, colour.green, colour.blue, alpha);
}

Rgba teamColourBytes(std::size_t index)
{
    const TeamColour& colour = teamColour(index);
    // For example, yellow's red 0.9 gives 229.5, truncated to 229.
    return {static_cast<uint8_t>(colour.red * 255), static_cast<uint8_t>(colour.green * 255),
            static_cast<uint8_t>(colour.blue * 255), 255};
}

uint32_t packColourMod(const Rgba& rgba)
{
    // For example, {255, 0, 0, 255} packs to 0xFF0000FF.
    return static_cast<uint32_t>(rgba[0]) | static_cast<uint32_t>(rgba[1]) << 8 | static_cast<uint32_t>(rgba[2]) << 16 |
        static_cast<uint32_t>(rgba[3]) << 24;
}
