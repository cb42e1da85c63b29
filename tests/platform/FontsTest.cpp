/*
 * Builds Fonts in a headless app and checks the three font sizes for desktop and mobile and their
 * scaling by the display factor. It also checks the default font, the main style scale that undoes
 * the display factor, and the error for a missing font file.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "AppFixture.h"
#include "ErrorOf.h"
#include "Fonts.h"

namespace {

TEST(Fonts, ThreeSizesTimesTheDisplayScaleLaidOutAtTheTableSize)
{
    struct Case {
        bool mobile;
        float scale;
        float sizes[3];
    };
    // At scale 2 each desktop size doubles: 18, 25 and 40 become 36, 50 and 80.
    for (Case c : {Case{false, 1.0f, {18, 25, 40}}, Case{true, 1.0f, {20, 30, 45}}, Case{false, 2.0f, {36, 50, 80}}}) {
        TestDataFolder data;
        auto app = makeHeadlessApp(data);
        Fonts fonts(c.mobile, c.scale, data.folder().c_str());
        ASSERT_EQ(fonts.fonts.size(), 3u);
        for (int key = 0; key < 3; ++key)
            EXPECT_EQ(fonts.fonts.at(key)->LegacySize, c.sizes[key]) << key;
        EXPECT_EQ(ImGui::GetIO().FontDefault, fonts.fonts.at(1));
        // Fonts are built at the scaled size and the style divides by the scale again, so text is
        // laid out at the table size.
        EXPECT_FLOAT_EQ(ImGui::GetStyle().FontScaleMain, 1.0f / c.scale);
    }
}

TEST(Fonts, MissingFontFileIsAnErrorNamingIt)
{
    TestDataFolder data;
    auto app = makeHeadlessApp(data);
    TempDir empty;
    // The error message is the folder string followed directly by the font file name.
    EXPECT_EQ(errorOf([&] { Fonts fonts(false, 1.0f, empty.folder().c_str()); }),
              "Failed to load font: " + empty.folder() + "InterVariable.ttf");
}

}  // namespace
