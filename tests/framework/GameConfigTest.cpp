/*
 * Checks the byte encoding of a game configuration: a name with an 8-byte length prefix, then a
 * one-byte type index and its payload, then the delay byte, the guest byte and two 16-bit
 * little-endian player counts. Fixed byte strings built with WireWriter pin the exact layout. That
 * layout includes settings written in byte order of their names, whatever order the hash map
 * iterates in. Round trips, truncations and forged lengths check that decoding accepts only
 * complete input and keeps whatever it read before a shortfall.
 */
#include <algorithm>
#include <climits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameConfig.h"
#include "GameTitles.h"
#include "IGame.h"
#include "WireWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a friendly configuration with one string setting and two number settings. "B" is inserted
// before "A" so the encoding test can see the names come out sorted.
GameConfig friendlyConfig()
{
    GameSettings s;
    s.strings[IGame::mapSetting] = "A";
    s.ints["B"] = 2;
    s.ints["A"] = 1;
    GameConfig c;
    c.gameName = snarvelsTitle;
    c.type = gameTypeFromSettings(s);
    c.delayFrames = 7;
    c.minPlayers = 2;
    c.maxPlayers = 4;
    c.allowGuests = false;
    return c;
}

// Compares two configurations field by field. The ASSERT on the type index returns from this
// helper before std::get could be called on a mismatched alternative, and only the alternative in
// use is read.
void expectSameConfig(const GameConfig& a, const GameConfig& b)
{
    EXPECT_EQ(a.gameName, b.gameName);
    ASSERT_EQ(a.type.index(), b.type.index());
    if (a.type.index() == friendlyType) {
        // Friendly settings are compared as two maps, whose equality does not depend on bucket
        // order.
        EXPECT_EQ(std::get<friendlyType>(a.type).strings, std::get<friendlyType>(b.type).strings);
        EXPECT_EQ(std::get<friendlyType>(a.type).ints, std::get<friendlyType>(b.type).ints);
    } else if (a.type.index() == coopChallengeType) {
        EXPECT_EQ(std::get<coopChallengeType>(a.type), std::get<coopChallengeType>(b.type));
    } else {
        EXPECT_EQ(std::get<rankedMatchType>(a.type), std::get<rankedMatchType>(b.type));
    }
    EXPECT_EQ(a.delayFrames, b.delayFrames);
    EXPECT_EQ(a.minPlayers, b.minPlayers);
    EXPECT_EQ(a.maxPlayers, b.maxPlayers);
    EXPECT_EQ(a.allowGuests, b.allowGuests);
}

TEST(GameConfig, DefaultConfigurationHasItsFixedBytes)
{
    // These are 29 bytes: an 8-byte length and the 10 letters of the name, then type index 0 with
    // a 32-bit zero, delay 15, guest byte 1, and both player counts 1 as 16-bit values.
    const Bytes expected =
        WireWriter().text("Glintmarch").raw({0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x01, 0x01, 0x00, 0x01, 0x00}).bytes();
    ASSERT_EQ(expected.size(), 29u);
    EXPECT_EQ(encodeGameConfig(GameConfig{}), expected);

    // The target starts with another name and a friendly type, so the check shows that decoding
    // overwrites both rather than leaving them.
    GameConfig decoded;
    decoded.gameName = "other";
    decoded.type = gameTypeFromSettings({});
    ASSERT_TRUE(decodeGameConfig(expected, decoded));
    expectSameConfig(decoded, GameConfig{});
}

TEST(GameConfig, FriendlySettingsEncodeWithSortedKeys)
{
    GameConfig config = friendlyConfig();
    // The friendly layout is type index 2, then a 16-bit count of string settings, each with its
    // name and value. Then comes a 16-bit count of number settings, each with its name and 32-bit
    // value, all names in byte order. The tail is delay 7, guest byte 0, and players 2 and 4.
    const Bytes expected = WireWriter()
                               .text("Snarvels")
                               .raw({0x02, 0x01, 0x00})
                               .text("Map")
                               .text("A")
                               .raw({0x02, 0x00})
                               .text("A")
                               .raw({0x01, 0x00, 0x00, 0x00})
                               .text("B")
                               .raw({0x02, 0x00, 0x00, 0x00})
                               .raw({0x07, 0x00, 0x02, 0x00, 0x04, 0x00})
                               .bytes();
    EXPECT_EQ(encodeGameConfig(config), expected);
}

TEST(GameConfig, EqualSettingsGiveEqualBytesWhateverTheInsertionOrder)
{
    // Byte order: a prefix first, and bytes above 0x7F after ASCII letters.
    const std::vector<std::string> names = {"b", "\xC3\xA9t\xC3\xA9", "a", "ab", "Z", ""};
    GameSettings forward, backward;
    for (std::size_t i = 0; i < names.size(); ++i)
        forward.ints[names[i]] = static_cast<int32_t>(i) - 3;
    for (std::size_t i = names.size(); i-- > 0;)
        backward.ints[names[i]] = static_cast<int32_t>(i) - 3;
    // Rehashing one map to 64 buckets changes its iteration order, so equal output cannot come
    // from both maps happening to iterate alike.
    forward.ints.rehash(64);

    Bytes a, b;
    encodeGameSettings(forward, a);
    encodeGameSettings(backward, b);
    EXPECT_EQ(a, b);

    WireWriter expected;
    // The expected output has no string settings and six number settings. Each value is the name's
    // position in names minus 3, so "b" carries -3 and "" carries 2.
    expected.raw({0x00, 0x00, 0x06, 0x00});
    for (const std::string& name : {std::string(""), std::string("Z"), std::string("a"), std::string("ab"),
                                    std::string("b"), std::string("\xC3\xA9t\xC3\xA9")})
        expected.text(name).i32(forward.ints.at(name));
    EXPECT_EQ(a, expected.bytes());
}

TEST(GameConfig, RoundTripsEveryKindOfType)
{
    GameConfig ranked;
    ranked.gameName = skyvanesTitle;
    // These are extremes: INT32_MIN as the ranked index, the largest delay byte and 16-bit count,
    // and a maximum below the minimum, which the round trip must keep as it is.
    ranked.type.emplace<rankedMatchType>(INT32_MIN);
    ranked.delayFrames = 255;
    ranked.minPlayers = 65535;
    ranked.maxPlayers = 0;
    GameConfig coop;
    coop.type.emplace<coopChallengeType>(-1);
    GameConfig emptyFriendly;
    emptyFriendly.gameName = "";
    emptyFriendly.type = gameTypeFromSettings({});

    for (const GameConfig& config : {ranked, coop, emptyFriendly, friendlyConfig()}) {
        GameConfig decoded;
        ASSERT_TRUE(decodeGameConfig(encodeGameConfig(config), decoded));
        expectSameConfig(decoded, config);
    }
}

TEST(GameConfig, RandomConfigurationsRoundTripAndEncodeIndependentlyOfInsertionOrder)
{
    // A fixed seed keeps each of the 200 rounds reproducible. Names and values draw from every
    // byte value from 0 to 255, including zero and bytes above 0x7F.
    std::mt19937 random(20261212);
    auto text = [&](size_t maxLength) {
        std::string s(random() % (maxLength + 1), ' ');
        for (char& c : s)
            c = static_cast<char>(random() % 256);
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        GameConfig config;
        config.gameName = text(12);
        config.delayFrames = static_cast<uint8_t>(random());
        config.minPlayers = static_cast<uint16_t>(random());
        config.maxPlayers = static_cast<uint16_t>(random());
        config.allowGuests = random() % 2;
        std::vector<std::pair<std::string, std::string>> strings;
        std::vector<std::pair<std::string, int32_t>> ints;
        switch (random() % 3) {
        case 0:
            config.type.emplace<coopChallengeType>(static_cast<int32_t>(random()));
            break;
        case 1:
            config.type.emplace<rankedMatchType>(static_cast<int32_t>(random()));
            break;
        default: {
            // Random names may repeat, in which case the map keeps the last value given. The
            // reorder check below reads values back from the config, so repeats still give
            // matching maps.
            for (int i = random() % 6; i > 0; --i)
                strings.emplace_back(text(8), text(8));
            for (int i = random() % 6; i > 0; --i)
                ints.emplace_back(text(8), static_cast<int32_t>(random()));
            GameSettings settings;
            for (const auto& [name, value] : strings)
                settings.strings[name] = value;
            for (const auto& [name, value] : ints)
                settings.ints[name] = value;
            config.type = gameTypeFromSettings(settings);
        }
        }
        Bytes bytes = encodeGameConfig(config);
        GameConfig decoded;
        ASSERT_TRUE(decodeGameConfig(bytes, decoded)) << round;
        expectSameConfig(decoded, config);

        if (config.type.index() == friendlyType) {
            // The same settings inserted in another order encode to the same bytes.
            std::shuffle(strings.begin(), strings.end(), random);
            std::shuffle(ints.begin(), ints.end(), random);
            GameSettings reordered;
            // A random bucket count, possibly zero, varies the map's iteration order from round to
            // round.
            reordered.ints.rehash(random() % 64);
            for (const auto& [name, value] : std::get<friendlyType>(config.type).strings)
                reordered.strings[name] = value;
            // Inserting in reverse shuffled order, with values taken from the encoded config,
            // gives the same maps filled in a different order.
            for (auto it = ints.rbegin(); it != ints.rend(); ++it)
                reordered.ints[it->first] = std::get<friendlyType>(config.type).ints.at(it->first);
            GameConfig again = config;
            again.type = gameTypeFromSettings(reordered);
            EXPECT_EQ(encodeGameConfig(again), bytes) << round;
        }
    }
}

TEST(GameConfig, EveryTruncationAndATrailingByteAreRejected)
{
    const Bytes full = encodeGameConfig(friendlyConfig());
    for (std::size_t n = 0; n < full.size(); ++n) {
        // An exact-size copy, so that a read past the end shows under the sanitizers.
        Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        const uint8_t* cursor = cut.data();
        std::size_t remaining = cut.size();
        GameConfig config;
        EXPECT_FALSE(decodeGameConfig(cursor, remaining, config)) << "cut at " << n;
        // Whether or not decoding fails, cursor and remaining move together, so their sum still
        // marks the end of the input.
        EXPECT_EQ(cursor + remaining, cut.data() + cut.size());
    }
    Bytes longer = full;
    longer.push_back(0);
    GameConfig config;
    // The whole-buffer overload rejects a trailing byte. The cursor overload below stops after the
    // configuration and leaves that byte in remaining.
    EXPECT_FALSE(decodeGameConfig(longer, config));

    const uint8_t* cursor = longer.data();
    std::size_t remaining = longer.size();
    EXPECT_TRUE(decodeGameConfig(cursor, remaining, config));
    EXPECT_EQ(remaining, 1u);
}

TEST(GameConfig, FieldsDecodedBeforeAShortfallStay)
{
    // This is the name, type index 1 with ranked index 2, and delay 9, then nothing more: the
    // guest byte and both player counts are missing.
    const Bytes bytes = WireWriter().text("Skyvanes").raw({0x01, 0x02, 0x00, 0x00, 0x00, 0x09}).bytes();
    GameConfig config;
    EXPECT_FALSE(decodeGameConfig(bytes, config));
    EXPECT_EQ(config.gameName, skyvanesTitle);
    ASSERT_EQ(config.type.index(), rankedMatchType);
    EXPECT_EQ(std::get<rankedMatchType>(config.type), 2);
    EXPECT_EQ(config.delayFrames, 9);
    // The unread fields keep the values a fresh GameConfig starts with.
    EXPECT_TRUE(config.allowGuests);
    EXPECT_EQ(config.minPlayers, 1);
    EXPECT_EQ(config.maxPlayers, 1);
}

TEST(GameConfig, MalformedConfigurationsAreRejected)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Every case except the two name-length cases starts with the name "G" and its 8-byte length.
    // The "near 2^64" length is large enough that adding it to a position would wrap. The last
    // case has one string setting "M" whose value length is close to 2^63.
    auto withName = [](const Bytes& rest) { return WireWriter().text("G").raw(rest).bytes(); };
    const std::vector<Case> cases = {
        {"type index 3", withName({0x03, 0, 0, 0, 0, 0x0F, 0x01, 0x01, 0x00, 0x01, 0x00})},
        {"type index 255", withName({0xFF, 0, 0, 0, 0, 0x0F, 0x01, 0x01, 0x00, 0x01, 0x00})},
        {"name longer than the rest", {0x20, 0, 0, 0, 0, 0, 0, 0, 'G', 0, 0, 0, 0, 0, 0x0F, 0x01, 0x01, 0x00}},
        {"name length near 2^64", {0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {"settings without a number count", withName({0x02, 0x00, 0x00})},
        {"string count far beyond the data", withName({0x02, 0xFF, 0xFF, 0x00, 0x00})},
        {"setting value length beyond the data",
         withName({0x02, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 'M', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
    };
    for (const Case& c : cases) {
        GameConfig config;
        EXPECT_FALSE(decodeGameConfig(c.bytes, config)) << c.what;
    }
}

TEST(GameConfig, AnyNonZeroGuestByteAllowsGuests)
{
    Bytes bytes = encodeGameConfig(GameConfig{});
    // The last five bytes are the guest byte and the two 16-bit player counts, so this writes 7
    // into the guest byte.
    bytes[bytes.size() - 5] = 7;
    GameConfig config;
    config.allowGuests = false;
    ASSERT_TRUE(decodeGameConfig(bytes, config));
    EXPECT_TRUE(config.allowGuests);
}

TEST(GameConfig, SettingsDecodeReplacesRepeatedNamesAndKeepsWhatWasReadBeforeAShortfall)
{
    // The input holds two string settings both named "Map", then two number settings. "N" has all
    // bits set and reads as -1, while "M" has only one of its four value bytes.
    const Bytes bytes = WireWriter()
                            .raw({0x02, 0x00})
                            .text("Map")
                            .text("A")
                            .text("Map")
                            .text("B")
                            .raw({0x02, 0x00})
                            .text("N")
                            .raw({0xFF, 0xFF, 0xFF, 0xFF})
                            .text("M")
                            .raw({0x01})
                            .bytes();

    GameSettings settings;
    // After decoding, the stale entry is gone, so the maps are cleared before reading. "M" is
    // absent because its value was incomplete, and "Map" holds the later of its two values.
    settings.ints["Stale"] = 1;
    const uint8_t* cursor = bytes.data();
    std::size_t remaining = bytes.size();
    EXPECT_FALSE(decodeGameSettings(cursor, remaining, settings));
    EXPECT_EQ(settings.strings, (std::unordered_map<std::string, std::string>{{IGame::mapSetting, "B"}}));
    EXPECT_EQ(settings.ints, (std::unordered_map<std::string, int32_t>{{"N", -1}}));
}

TEST(GameConfig, MoreSettingsThanASixteenBitCountAreNotEncoded)
{
    GameSettings settings;
    // 65536 distinct names is one more than a 16-bit count can hold. Removing one leaves 65535,
    // the largest count that encodes.
    for (int i = 0; i < 65536; ++i)
        settings.ints[std::to_string(i)] = i;
    Bytes out;
    EXPECT_THROW(encodeGameSettings(settings, out), std::length_error);
    settings.ints.erase("0");
    EXPECT_NO_THROW(encodeGameSettings(settings, out));
}

TEST(GameConfig, ATypeWithoutAnAlternativeCannotBeEncoded)
{
    struct Throwing {
        operator GameSettings() const { throw std::runtime_error("no settings"); }
    };
    GameConfig config;
    // The conversion throws while the new alternative is being built, so the variant is left
    // holding no alternative.
    EXPECT_THROW(config.type.emplace<friendlyType>(Throwing{}), std::runtime_error);
    ASSERT_TRUE(config.type.valueless_by_exception());
    // Encoding a type left without an alternative throws std::bad_variant_access.
    EXPECT_THROW(encodeGameConfig(config), std::bad_variant_access);
}

}  // namespace
