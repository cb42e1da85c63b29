/*
 * Encodes game configurations and their friendly-game settings as bytes and decodes them again.
 * Each encoder fills a fresh ByteWriter and then appends or returns its bytes, and each cursor
 * decoder passes the matching reader to ByteReader::readAtCursor. A configuration is the game
 * name, a one-byte type index, then either the settings (friendly games) or one 32-bit index, and
 * last the delay frames, guest flag and the two player limits. Settings are two counted lists,
 * strings first and then ints, each sorted by key.
 */
#include "GameConfig.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "ByteReader.h"
#include "ByteWriter.h"

namespace {

// Works for unordered maps as well. Pointers avoid copying the strings, and they stay valid only
// while the map is left unchanged.
template <typename Map>
std::vector<const typename Map::value_type*> sortedEntries(const Map& map)
{
    // The check comes before the count is cast to 16 bits at 122 and 127, so a map of 65536
    // entries throws instead of wrapping to a count of 0.
    if (map.size() > std::numeric_limits<uint16_t>::max())
        throw std::length_error("Too many game settings to encode");
    std::vector<const typename Map::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map)
        entries.push_back(&entry);
    // std::string compares bytes as unsigned char, and a prefix sorts first.
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    return entries;
}

// Both maps are sorted and size-checked before the first write, so a throw from either leaves
// nothing half written.
void writeGameSettings(const GameSettings& settings, ByteWriter& out)
{
    auto strings = sortedEntries(settings.strings);
    auto ints = sortedEntries(settings.ints);
    out.writeU16(static_cast<uint16_t>(strings.size()));
    for (const auto* entry : strings) {
        out.writeSizedString(entry->first);
        out.writeSizedString(entry->second);
    }
    out.writeU16(static_cast<uint16_t>(ints.size()));
    for (const auto* entry : ints) {
        out.writeSizedString(entry->first);
        out.writeI32(entry->second);
    }
}

// Both maps are cleared first, so after a failed read they hold only the entries read before it.
bool readGameSettings(ByteReader& in, GameSettings& settings)
{
    settings.strings.clear();
    settings.ints.clear();
    uint16_t stringCount = 0;
    if (!in.readU16(stringCount))
        return false;
    for (uint16_t i = 0; i < stringCount; ++i) {
        std::string name;
        std::string value;
        if (!in.readSizedString(name) || !in.readSizedString(value))
            return false;
        // A name that appears twice keeps the value read last.
        settings.strings[name] = std::move(value);
    }
    uint16_t intCount = 0;
    if (!in.readU16(intCount))
        return false;
    for (uint16_t i = 0; i < intCount; ++i) {
        std::string name;
        int32_t value = 0;
        if (!in.readSizedString(name) || !in.readI32(value))
            return false;
        settings.ints[name] = value;
    }
    return true;
}

void writeGameConfig(const GameConfig& config, ByteWriter& out)
{
    out.writeSizedString(config.gameName);
    // The variant's index doubles as the type byte, so the tag written always matches the
    // alternative that follows.
    switch (config.type.index()) {
    case coopChallengeType:
        out.writeU8(coopChallengeType);
        out.writeI32(std::get<coopChallengeType>(config.type));
        break;
    case rankedMatchType:
        out.writeU8(rankedMatchType);
        out.writeI32(std::get<rankedMatchType>(config.type));
        break;
    // std::get throws here before any type byte is written; the name is already in the writer by
    // then.
    default: {
        // Also the valueless case, which std::get reports as bad_variant_access.
        const GameSettings& settings = std::get<friendlyType>(config.type);
        out.writeU8(friendlyType);
        writeGameSettings(settings, out);
        break;
    }
    }
    out.writeU8(config.delayFrames);
    out.writeBool(config.allowGuests);
    out.writeU16(config.minPlayers);
    out.writeU16(config.maxPlayers);
}

bool readGameConfig(ByteReader& in, GameConfig& config)
{
    if (!in.readSizedString(config.gameName))
        return false;
    uint8_t typeIndex = 0;
    // An unknown index is rejected before anything is emplaced, so config.type keeps its previous
    // alternative.
    if (!in.readU8(typeIndex) || typeIndex > friendlyType)
        return false;
    if (typeIndex == friendlyType) {
        // Read into a local first, so a failed settings read leaves config.type untouched.
        GameSettings settings;
        if (!readGameSettings(in, settings))
            return false;
        config.type.emplace<friendlyType>(std::move(settings));
    } else {
        int32_t index = 0;
        if (!in.readI32(index))
            return false;
        if (typeIndex == coopChallengeType)
            config.type.emplace<coopChallengeType>(index);
        else
            config.type.emplace<rankedMatchType>(index);
    }
    // Stops at the first missing field; fields read before it keep their new values.
    return in.readU8(config.delayFrames) && in.readBool(config.allowGuests) && in.readU16(config.minPlayers) &&
        in.readU16(config.maxPlayers);
}

}  // namespace

void encodeGameSettings(const GameSettings& settings, std::vector<uint8_t>& out)
{
    ByteWriter writer;
    writeGameSettings(settings, writer);
    // Appends, so out may already hold earlier bytes, which are kept.
    out.insert(out.end(), writer.bytes().begin(), writer.bytes().end());
}

bool decodeGameSettings(const uint8_t*& cursor, std::size_t& remaining, GameSettings& settings)
{
    return ByteReader::readAtCursor(cursor, remaining,
                                    [&settings](ByteReader& in) { return readGameSettings(in, settings); });
}

void encodeGameConfig(const GameConfig& config, std::vector<uint8_t>& out)
{
    ByteWriter writer;
    writeGameConfig(config, writer);
    out.insert(out.end(), writer.bytes().begin(), writer.bytes().end());
}

std::vector<uint8_t> encodeGameConfig(const GameConfig& config)
{
    ByteWriter writer;
    writeGameConfig(config, writer);
    return writer.take();
}

bool decodeGameConfig(const uint8_t*& cursor, std::size_t& remaining, GameConfig& config)
{
    return ByteReader::readAtCursor(cursor, remaining,
                                    [&config](ByteReader& in) { return readGameConfig(in, config); });
}

bool decodeGameConfig(const std::vector<uint8_t>& bytes, GameConfig& config)
{
    ByteReader in(bytes);
    // Bytes left over make this false, even though config has already been filled.
    return readGameConfig(in, config) && in.remaining() == 0;
}
