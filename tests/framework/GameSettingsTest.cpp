/*
 * Checks the settings helpers. makeDefaultSettings puts each number descriptor's default into the
 * ints map and each choice descriptor's default into the strings map, and a later descriptor of
 * the same name overwrites an earlier one. settingsEqual needs both maps equal, lookup finds only
 * exact names without inserting, and fresh descriptor, challenge and map records start from fixed
 * defaults.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "Challenge.h"
#include "ErrorOf.h"
#include "GameSettings.h"
#include "IGame.h"
#include "MapInfo.h"
#include "MapLookup.h"

namespace {

// Makes a number descriptor with only a name and default, relying on isNumber being true on a
// fresh descriptor.
SettingDescriptor number(const std::string& name, int defaultValue)
{
    SettingDescriptor d;
    d.name = name;
    d.defaultValue = defaultValue;
    return d;
}

// Makes a choice descriptor whose only choice is its default.
SettingDescriptor choice(const std::string& name, const std::string& defaultChoice)
{
    SettingDescriptor d;
    d.name = name;
    d.isNumber = false;
    d.choices = {defaultChoice};
    d.defaultChoice = defaultChoice;
    return d;
}

TEST(GameSettings, DefaultsGoToTheMapOfTheirKind)
{
    GameSettings s = makeDefaultSettings({number("Foo", 3), choice(IGame::mapSetting, "A")});
    EXPECT_EQ(s.ints, (std::unordered_map<std::string, int32_t>{{"Foo", 3}}));
    EXPECT_EQ(s.strings, (std::unordered_map<std::string, std::string>{{IGame::mapSetting, "A"}}));
}

TEST(GameSettings, LaterDescriptorOfTheSameNameWins)
{
    GameSettings s = makeDefaultSettings(
        {number("Foo", 3), choice(IGame::mapSetting, "A"), number("Foo", 8), choice(IGame::mapSetting, "B")});
    EXPECT_EQ(s.ints, (std::unordered_map<std::string, int32_t>{{"Foo", 8}}));
    EXPECT_EQ(s.strings, (std::unordered_map<std::string, std::string>{{IGame::mapSetting, "B"}}));
}

TEST(GameSettings, EqualSettingsNeedBothMapsEqual)
{
    const GameSettings base = makeDefaultSettings({number("Foo", 3), choice(IGame::mapSetting, "A")});
    GameSettings otherNumber = base;
    otherNumber.ints["Foo"] = 4;
    GameSettings otherChoice = base;
    otherChoice.strings[IGame::mapSetting] = "B";
    GameSettings extra = base;
    extra.ints["Bar"] = 0;
    // The descriptors come in a different order, yet the result equals base, because only map
    // contents count.
    EXPECT_TRUE(settingsEqual(base, makeDefaultSettings({choice(IGame::mapSetting, "A"), number("Foo", 3)})));
    EXPECT_FALSE(settingsEqual(base, otherNumber));
    EXPECT_FALSE(settingsEqual(base, otherChoice));
    // extra is checked in both directions, so a map that merely contains the other is not taken as
    // equal.
    EXPECT_FALSE(settingsEqual(base, extra));
    EXPECT_FALSE(settingsEqual(extra, base));
}

TEST(GameSettings, LookupIsExactAndNeverInserts)
{
    GameSettings s;
    s.strings[IGame::mapSetting] = "A";
    EXPECT_EQ(lookup(s.strings, IGame::mapSetting), "A");
    for (const char* missing : {"map", "Map ", "", "MapX"}) {
        EXPECT_EQ(errorOf<std::out_of_range>([&] { lookup(s.strings, missing); }), missingKeyError) << missing;
    }
    // The name exists only among the strings, so looking it up among the numbers throws as well.
    EXPECT_THROW(lookup(s.ints, IGame::mapSetting), std::out_of_range);
    // Unlike operator[], the failed lookups added no entries.
    EXPECT_EQ(s.strings.size(), 1u);
    EXPECT_TRUE(s.ints.empty());
}

TEST(GameSettings, FreshRecordsHaveTheirDocumentedDefaults)
{
    SettingDescriptor d;
    EXPECT_TRUE(d.isNumber);
    EXPECT_EQ(d.minValue, 0);
    EXPECT_EQ(d.maxValue, 0);
    EXPECT_EQ(d.defaultValue, 0);
    EXPECT_TRUE(d.choices.empty());
    EXPECT_TRUE(d.name.empty() && d.description.empty() && d.defaultChoice.empty());

    Challenge c;
    EXPECT_EQ(c.minPlayers, 1);
    EXPECT_EQ(c.maxPlayers, 1);
    EXPECT_TRUE(c.name.empty() && c.settings.strings.empty() && c.settings.ints.empty());

    MapInfo m;
    EXPECT_EQ(m.expectedImageDigest, 0u);
    EXPECT_EQ(m.maxPlayers, 0);
    EXPECT_EQ(m.repeatX, 1);
    EXPECT_EQ(m.repeatY, 1);
    EXPECT_FALSE(m.mirrorX || m.mirrorY || m.rotate4 || m.wrapX || m.wrapY || m.viewWrapX || m.viewWrapY ||
                 m.listedGlintmarch || m.listedOther);
    EXPECT_TRUE(m.spawnPoints.empty() && m.spawnFacing.empty() && m.exitPoints.empty() && m.slotTeams.empty() &&
                m.spawnHeadings.empty());
}

}  // namespace
