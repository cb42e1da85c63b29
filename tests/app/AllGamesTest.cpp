/*
 * Checks the order in which makeGameRegistry lists the games, and that a lookup by title returns
 * the matching definition.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllGames.h"
#include "GameRegistry.h"
#include "GameTitles.h"
#include "glintmarch/GlintmarchGame.h"
#include "skyvanes/SkyvanesGame.h"

namespace {

TEST(AllGames, RegistryListsGlintmarchFirst)
{
    GameRegistry registry = makeGameRegistry();
    ASSERT_FALSE(registry.names().empty());
    EXPECT_EQ(registry.names().front(), glintmarchTitle);
    EXPECT_EQ(registry.lookup(glintmarchTitle)->name(), glintmarchTitle);
    // dynamic_pointer_cast confirms the registered definition's concrete type, not just its name.
    EXPECT_NE(std::dynamic_pointer_cast<GlintmarchGame>(registry.lookup(glintmarchTitle)), nullptr);
}

TEST(AllGames, RegistryListsSkyvanesSecond)
{
    GameRegistry registry = makeGameRegistry();
    // Comparing the whole list also pins the registry to exactly these three games.
    EXPECT_EQ(registry.names(), (std::vector<std::string>{glintmarchTitle, skyvanesTitle, snarvelsTitle}));
    EXPECT_NE(std::dynamic_pointer_cast<SkyvanesGame>(registry.lookup(skyvanesTitle)), nullptr);
}

TEST(AllGames, RegistryListsSnarvelsLast)
{
    const GameRegistry registry = makeGameRegistry();
    ASSERT_FALSE(registry.names().empty());
    EXPECT_EQ(registry.names().front(), glintmarchTitle);
    // The front and back checks hold however many games sit between them.
    EXPECT_EQ(registry.names().back(), snarvelsTitle);
    EXPECT_EQ(registry.lookup(snarvelsTitle)->name(), snarvelsTitle);
}

}  // namespace
