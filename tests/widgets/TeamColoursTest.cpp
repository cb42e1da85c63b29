/*
 * Checks the byte values of team colours and the order in which colour modulation packs its
 * channels.
 */
#include "TeamColours.h"

#include <gtest/gtest.h>

namespace {

TEST(TeamColours, BytesAreTheRowTimes255RoundedDownAndOpaque)
{
    EXPECT_EQ(teamColourBytes(0), (Rgba{0, 255, 127, 255}));
    EXPECT_EQ(teamColourBytes(3), (Rgba{155, 61, 147, 255}));
    // An index equal to teamColourCount still has an entry, an opaque grey.
    EXPECT_EQ(teamColourBytes(teamColourCount), (Rgba{178, 178, 178, 255}));
}

TEST(TeamColours, ColourModulationPacksRedIntoTheLowByteAndAlphaIntoTheHighOne)
{
    // Red 0x11 lands in the low byte and alpha 0x44 in the high byte.
    EXPECT_EQ(packColourMod({0x11, 0x22, 0x33, 0x44}), 0x44332211u);
    EXPECT_EQ(packColourMod({0xFF, 0, 0, 0}), 0x000000FFu);
    EXPECT_EQ(packColourMod({0, 0, 0, 0xFF}), 0xFF000000u);
}

}  // namespace
