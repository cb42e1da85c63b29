#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "FakeGame.h"
#include "GameRegistry.h"

namespace {

TEST(GameRegistry, KeepsTheGivenOrderAndFindsEachGameByExactName)
{
    auto first = std::make_shared<FakeGame>("Glintmarch");
    auto second = std::make_shared<FakeGame>("Skyvanes");
    auto third = std::make_shared<FakeGame>("Snarvels");
    GameRegistry registry({first, second, third});
    EXPECT_EQ(registry.names(), (std::vector<std::string>{"Glintmarch", "Skyvanes", "Snarvels"}));
    EXPECT_EQ(registry.lookup("Glintmarch").get(), first.get());
    EXPECT_EQ(registry.lookup("Skyvanes").get(), second.get());
    EXPECT_EQ(registry.lookup("Snarvels").get(), third.get());
    EXPECT_EQ(errorOf<std::out_of_range>([&] { registry.lookup("snarvels"); }), missingKeyError);
    EXPECT_EQ(errorOf<std::out_of_range>([&] { registry.lookup("Chess"); }), missingKeyError);
}

TEST(GameRegistry, WorksWithoutGames)
{
    GameRegistry registry({});
    EXPECT_TRUE(registry.names().empty());
    EXPECT_EQ(errorOf<std::out_of_range>([&] { registry.lookup("Glintmarch"); }), missingKeyError);
}

}  // namespace
