/*
 * Checks shared game behaviour through FakeGame. Its map descriptor lists, in byte order, the maps
 * flagged by a chosen MapInfo member, and default settings come from the descriptors. Player
 * counts and teams come from the map named in the settings. resolveSettings returns references
 * into the game's challenge and ranked lists, or into the friendly variant itself. Out-of-range
 * indices, a valueless type, out-of-range numbers and missing tutorials are refused, the last by a
 * failed assertion that ends the process.
 */
#include <climits>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "FakeGame.h"
#include "GameBuilders.h"
#include "IGame.h"
#include "MapLookup.h"

namespace {

GameSettings withMap(const std::string& map)
{
    GameSettings s;
    s.strings[IGame::mapSetting] = map;
    return s;
}

TEST(IGame, MapChoiceListsTheFlaggedMapsInByteOrder)
{
    FakeGame game;
    const SettingDescriptor& map = game.settingDescriptors().front();
    EXPECT_EQ(map.name, "Map");
    EXPECT_EQ(map.description, "Game world to play in");
    EXPECT_FALSE(map.isNumber);
    EXPECT_EQ(map.choices, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(map.defaultChoice, "A");

    // mapChoices takes a pointer to a MapInfo flag; with no map flagged by listedGlintmarch, both
    // the choice list and its default stay empty.
    SettingDescriptor none = game.mapChoices(&MapInfo::listedGlintmarch);
    EXPECT_TRUE(none.choices.empty());
    EXPECT_EQ(none.defaultChoice, "");
}

TEST(IGame, DefaultSettingsComeFromTheDescriptors)
{
    FakeGame game;
    GameSettings s = game.makeDefaultSettings();
    EXPECT_EQ(s.strings, (std::unordered_map<std::string, std::string>{{IGame::mapSetting, "A"}}));
    EXPECT_EQ(s.ints, (std::unordered_map<std::string, int32_t>{{"Rounds", 3}}));
}

TEST(IGame, PlayerCountAndTeamsFollowTheChosenMap)
{
    FakeGame game;
    EXPECT_EQ(game.maxPlayers(withMap("A")), 3);
    EXPECT_EQ(game.slotTeams(withMap("A")), (std::vector<int32_t>{0, 0, 1}));
    // "Hidden" is a known map that is not among the listed choices, yet its player count is still
    // found.
    EXPECT_EQ(game.maxPlayers(withMap("Hidden")), 1);

    // No map setting, a name differing only in case, and an unknown map all throw the missing-key
    // error.
    for (const GameSettings& bad : {GameSettings{}, withMap("a"), withMap("Nowhere")}) {
        EXPECT_EQ(errorOf<std::out_of_range>([&] { game.maxPlayers(bad); }), missingKeyError);
        EXPECT_EQ(errorOf<std::out_of_range>([&] { game.slotTeams(bad); }), missingKeyError);
    }
}

TEST(IGame, ResolvesChallengesRankedMatchesAndFriendlySettings)
{
    FakeGame game;
    // Comparing addresses shows the settings are returned by reference into the game's lists.
    EXPECT_EQ(&game.resolveSettings(coopChallenge(1)), &game.coopChallenges()[1].settings);
    EXPECT_EQ(lookup(game.resolveSettings(coopChallenge(0)).strings, IGame::mapSetting), "Hidden");
    EXPECT_EQ(&game.resolveSettings(rankedMatch(0)), &game.rankedMatches()[0].settings);

    GameSettings own;
    own.ints["Rounds"] = 9;
    GameType friendly = gameTypeFromSettings(own);
    const GameSettings& resolved = game.resolveSettings(friendly);
    EXPECT_EQ(&resolved, &std::get<friendlyType>(friendly));
    EXPECT_EQ(resolved.ints, own.ints);
    EXPECT_TRUE(resolved.strings.empty());
}

TEST(IGame, IndicesOutsideTheirListAreRefused)
{
    FakeGame game;
    const GameType bad[] = {
        coopChallenge(-1), coopChallenge(2), coopChallenge(INT32_MIN),
        rankedMatch(1),    rankedMatch(-1),  rankedMatch(INT32_MAX),
    };
    for (const GameType& type : bad)
        EXPECT_THROW(game.resolveSettings(type), std::runtime_error) << type.index();

    // The message names the kind of list, the index, the game's name and the size of its list.
    EXPECT_EQ(errorOf([&] { game.resolveSettings(rankedMatch(5)); }),
              "Ranked match index 5 is out of range for Fake, which has 1");
}

TEST(IGame, ATypeWithoutAnAlternativeCannotBeResolved)
{
    struct Throwing {
        operator GameSettings() const { throw std::runtime_error("no settings"); }
    };
    FakeGame game;
    GameType type(std::in_place_index<coopChallengeType>, 0);
    EXPECT_THROW(type.emplace<friendlyType>(Throwing{}), std::runtime_error);
    // Resolving a type left valueless by a throwing emplace throws std::bad_variant_access.
    EXPECT_THROW(game.resolveSettings(type), std::bad_variant_access);
}

TEST(IGame, HasNoTutorialsUnlessAGameDefinesThem)
{
    FakeGame game;
    EXPECT_EQ(game.tutorialCount(), 0);
}

TEST(IGame, CheckedSettingKeepsANumberWithinItsDescriptorsRange)
{
    FakeGame game;
    const SettingDescriptor& rounds = game.settingDescriptors().back();
    struct Case {
        int32_t value;
        std::string error;
    };
    // Both bounds are accepted, while one past either bound throws with the setting's name and
    // value.
    const Case cases[] = {
        {rounds.minValue, "no error"},
        {rounds.maxValue, "no error"},
        {rounds.minValue - 1, "Setting \"Rounds\" is out of range: " + std::to_string(rounds.minValue - 1)},
        {rounds.maxValue + 1, "Setting \"Rounds\" is out of range: " + std::to_string(rounds.maxValue + 1)},
    };
    for (const Case& c : cases) {
        GameSettings settings;
        settings.ints[rounds.name] = c.value;
        int32_t read = 0;
        EXPECT_EQ(errorOf([&] { read = checkedSetting(game, settings, rounds.name); }), c.error) << c.value;
        // read stays 0 when the call throws, so a failed check hands back no value.
        EXPECT_EQ(read, c.error == "no error" ? c.value : 0);
    }

    GameSettings undescribed;
    undescribed.ints["Bonus"] = INT_MIN;
    // A name without a descriptor is returned unchecked, even INT_MIN, while a described name
    // missing from the settings throws.
    EXPECT_EQ(checkedSetting(game, undescribed, "Bonus"), INT_MIN);
    EXPECT_EQ(errorOf<std::out_of_range>([&] { checkedSetting(game, undescribed, rounds.name); }), missingKeyError);
}

TEST(IGameDeathTest, AskingForAMissingTutorialIsAnInternalFault)
{
    // The threadsafe style runs each death test in a freshly started process. The pattern needs
    // the assertion banner followed, possibly across lines, by the failed expression false.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FakeGame game;
    EXPECT_DEATH(game.tutorialInfo(0), "ASSERTION FAILED(.|\n)*Expression: false");
    EXPECT_DEATH(game.tutorialSettings(0), "ASSERTION FAILED(.|\n)*Expression: false");
}

}  // namespace
