#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllGames.h"
#include "GameRegistry.h"
#include "glintmarch/GlintmarchGame.h"
#include "skyvanes/SkyvanesGame.h"

namespace {

TEST(AllGames, RegistryListsGlintmarchFirst)
{
    GameRegistry registry = makeGameRegistry();
    ASSERT_FALSE(registry.names().empty());
    EXPECT_EQ(registry.names().front(), "Glintmarch");
    EXPECT_EQ(registry.lookup("Glintmarch")->name(), "Glintmarch");
    EXPECT_NE(std::dynamic_pointer_cast<GlintmarchGame>(registry.lookup("Glintmarch")), nullptr);
}

TEST(AllGames, RegistryListsSkyvanesSecond)
{
    GameRegistry registry = makeGameRegistry();
    EXPECT_EQ(registry.names(), (std::vector<std::string>{"Glintmarch", "Skyvanes", "Snarvels"}));
    EXPECT_NE(std::dynamic_pointer_cast<SkyvanesGame>(registry.lookup("Skyvanes")), nullptr);
}

TEST(AllGames, RegistryListsSnarvelsLast)
{
    const GameRegistry registry = makeGameRegistry();
    ASSERT_FALSE(registry.names().empty());
    EXPECT_EQ(registry.names().front(), "Glintmarch");
    EXPECT_EQ(registry.names().back(), "Snarvels");
    EXPECT_EQ(registry.lookup("Snarvels")->name(), "Snarvels");
}

}  // namespace
