#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "FakeGame.h"
#include "GameStartInfo.h"
#include "IGame.h"

namespace {

GameStartInfo startOn(const std::string& map, int localPlayer = 1, uint8_t delayFrames = 15,
                      std::vector<uint16_t> slots = {2, 0}, std::vector<std::string> names = {"ann", "bo"})
{
    GameSettings settings;
    settings.strings[IGame::mapSetting] = map;
    return GameStartInfo(nullptr, nullptr, localPlayer, 16666, delayFrames, settings, std::move(slots),
                         std::move(names), false);
}

TEST(IRunningGame, IsMadeFromTheChosenMapAndKeepsItsDefinitionAlive)
{
    auto game = std::make_shared<FakeGame>();
    std::unique_ptr<IRunningGame> running = game->createRunningGame(startOn("A"));
    auto& fake = dynamic_cast<FakeRunningGame&>(*running);
    EXPECT_EQ(fake.game(), game.get());
    EXPECT_EQ(fake.map().name, "A");
    EXPECT_EQ(fake.localPlayer(), 1);
    EXPECT_EQ(fake.delayFrames(), 15);
    EXPECT_EQ(fake.playerSlots(), (std::vector<uint16_t>{2, 0}));
    EXPECT_EQ(fake.playerNames(), (std::vector<std::string>{"ann", "bo"}));

    std::weak_ptr<IGame> weak = game;
    game.reset();
    EXPECT_FALSE(weak.expired());
}

TEST(IRunningGame, NeedsADefinitionOwnedByASharedPointerAndAKnownMap)
{
    FakeGame unshared;
    EXPECT_THROW(unshared.createRunningGame(startOn("A")), std::bad_weak_ptr);

    auto game = std::make_shared<FakeGame>();
    EXPECT_THROW(game->createRunningGame(startOn("Nowhere")), std::out_of_range);
}

TEST(IRunningGame, RefusesAPlayerSlotTheMapDoesNotHave)
{
    auto game = std::make_shared<FakeGame>();
    EXPECT_NO_THROW(game->createRunningGame(startOn("A", 0, 15, {2, 2}, {"ann", "bo"})));
    EXPECT_THROW(game->createRunningGame(startOn("A", 0, 15, {0, 3}, {"ann", "bo"})), std::runtime_error);
    EXPECT_THROW(game->createRunningGame(startOn("B", 0, 15, {0, 65535}, {"ann", "bo"})), std::runtime_error);
}

TEST(IRunningGame, RefusesStartRecordsItCannotIndexSafely)
{
    struct Case {
        const char* what;
        GameStartInfo start;
    };
    const Case cases[] = {
        {"negative local player", startOn("A", -1)}, {"local player past the last", startOn("A", 2)},
        {"no players", startOn("A", 0, 15, {}, {})}, {"fewer names than slots", startOn("A", 0, 15, {0, 1}, {"ann"})},
        {"no delay frame", startOn("A", 0, 0)},
    };
    auto game = std::make_shared<FakeGame>();
    for (const Case& c : cases)
        EXPECT_THROW(game->createRunningGame(c.start), std::runtime_error) << c.what;
}

}  // namespace
