/*
 * Checks that the registry lists game names in the order its games were given and that lookup
 * returns the same shared instance for an exact name. A name differing only in case, an unknown
 * name, or any name in an empty registry throws std::out_of_range with the shared missing-key
 * message.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "FakeGame.h"
#include "GameRegistry.h"
#include "GameTitles.h"

namespace {

TEST(GameRegistry, KeepsTheGivenOrderAndFindsEachGameByExactName)
{
    auto first = std::make_shared<FakeGame>(glintmarchTitle);
    auto second = std::make_shared<FakeGame>(skyvanesTitle);
    auto third = std::make_shared<FakeGame>(snarvelsTitle);
    GameRegistry registry({first, second, third});
    EXPECT_EQ(registry.names(), (std::vector<std::string>{glintmarchTitle, skyvanesTitle, snarvelsTitle}));
    EXPECT_EQ(registry.lookup(glintmarchTitle).get(), first.get());
    EXPECT_EQ(registry.lookup(skyvanesTitle).get(), second.get());
    EXPECT_EQ(registry.lookup(snarvelsTitle).get(), third.get());
    EXPECT_EQ(errorOf<std::out_of_range>([&] { registry.lookup("snarvels"); }), missingKeyError);
    EXPECT_EQ(errorOf<std::out_of_range>([&] { registry.lookup("Chess"); }), missingKeyError);
}

TEST(GameRegistry, WorksWithoutGames)
{
    GameRegistry registry({});
    EXPECT_TRUE(registry.names().empty());
    EXPECT_EQ(errorOf<std::out_of_range>([&] { registry.lookup(glintmarchTitle); }), missingKeyError);
}

}  // namespace
