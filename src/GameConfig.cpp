#include "GameConfig.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

void putU8(std::vector<uint8_t>& out, uint8_t value)
{
    out.push_back(value);
}

void putU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void putU64(std::vector<uint8_t>& out, uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void putString(std::vector<uint8_t>& out, const std::string& text)
{
    putU64(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

uint64_t readLE(const uint8_t*& cursor, std::size_t& remaining, std::size_t width)
{
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<uint64_t>(cursor[i]) << (8 * i);
    cursor += width;
    remaining -= width;
    return value;
}

bool getU8(const uint8_t*& cursor, std::size_t& remaining, uint8_t& value)
{
    if (remaining < 1)
        return false;
    value = static_cast<uint8_t>(readLE(cursor, remaining, 1));
    return true;
}

bool getU16(const uint8_t*& cursor, std::size_t& remaining, uint16_t& value)
{
    if (remaining < 2)
        return false;
    value = static_cast<uint16_t>(readLE(cursor, remaining, 2));
    return true;
}

bool getI32(const uint8_t*& cursor, std::size_t& remaining, int32_t& value)
{
    if (remaining < 4)
        return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(readLE(cursor, remaining, 4)));
    return true;
}

bool getString(const uint8_t*& cursor, std::size_t& remaining, std::string& text)
{
    if (remaining < 8)
        return false;
    uint64_t length = readLE(cursor, remaining, 8);
    if (length > remaining)
        return false;
    text.assign(reinterpret_cast<const char*>(cursor), static_cast<std::size_t>(length));
    cursor += length;
    remaining -= static_cast<std::size_t>(length);
    return true;
}

template <typename Map>
std::vector<const typename Map::value_type*> sortedEntries(const Map& map)
{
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

}  // namespace

void encodeGameSettings(const GameSettings& settings, std::vector<uint8_t>& out)
{
    auto strings = sortedEntries(settings.strings);
    auto ints = sortedEntries(settings.ints);
    putU16(out, static_cast<uint16_t>(strings.size()));
    for (const auto* entry : strings) {
        putString(out, entry->first);
        putString(out, entry->second);
    }
    putU16(out, static_cast<uint16_t>(ints.size()));
    for (const auto* entry : ints) {
        putString(out, entry->first);
        putU32(out, static_cast<uint32_t>(entry->second));
    }
}

bool decodeGameSettings(const uint8_t*& cursor, std::size_t& remaining, GameSettings& settings)
{
    settings.strings.clear();
    settings.ints.clear();
    uint16_t stringCount = 0;
    if (!getU16(cursor, remaining, stringCount))
        return false;
    for (uint16_t i = 0; i < stringCount; ++i) {
        std::string name;
        std::string value;
        if (!getString(cursor, remaining, name) || !getString(cursor, remaining, value))
            return false;
        settings.strings[name] = std::move(value);
    }
    uint16_t intCount = 0;
    if (!getU16(cursor, remaining, intCount))
        return false;
    for (uint16_t i = 0; i < intCount; ++i) {
        std::string name;
        int32_t value = 0;
        if (!getString(cursor, remaining, name) || !getI32(cursor, remaining, value))
            return false;
        settings.ints[name] = value;
    }
    return true;
}

void encodeGameConfig(const GameConfig& config, std::vector<uint8_t>& out)
{
    putString(out, config.gameName);
    switch (config.type.index()) {
    case coopChallengeType:
        putU8(out, coopChallengeType);
        putU32(out, static_cast<uint32_t>(std::get<coopChallengeType>(config.type)));
        break;
    case rankedMatchType:
        putU8(out, rankedMatchType);
        putU32(out, static_cast<uint32_t>(std::get<rankedMatchType>(config.type)));
        break;
    default: {
        // Also the valueless case, which std::get reports as bad_variant_access.
        const GameSettings& settings = std::get<friendlyType>(config.type);
        putU8(out, friendlyType);
        encodeGameSettings(settings, out);
        break;
    }
    }
    putU8(out, config.delayFrames);
    putU8(out, config.allowGuests ? 1 : 0);
    putU16(out, config.minPlayers);
    putU16(out, config.maxPlayers);
}

std::vector<uint8_t> encodeGameConfig(const GameConfig& config)
{
    std::vector<uint8_t> out;
    encodeGameConfig(config, out);
    return out;
}

bool decodeGameConfig(const uint8_t*& cursor, std::size_t& remaining, GameConfig& config)
{
    if (!getString(cursor, remaining, config.gameName))
        return false;
    uint8_t typeIndex = 0;
    if (!getU8(cursor, remaining, typeIndex) || typeIndex > friendlyType)
        return false;
    if (typeIndex == friendlyType) {
        GameSettings settings;
        if (!decodeGameSettings(cursor, remaining, settings))
            return false;
        config.type.emplace<friendlyType>(std::move(settings));
    } else {
        int32_t index = 0;
        if (!getI32(cursor, remaining, index))
            return false;
        if (typeIndex == coopChallengeType)
            config.type.emplace<coopChallengeType>(index);
        else
            config.type.emplace<rankedMatchType>(index);
    }
    uint8_t allowGuests = 0;
    if (!getU8(cursor, remaining, config.delayFrames) || !getU8(cursor, remaining, allowGuests))
        return false;
    config.allowGuests = allowGuests != 0;
    return getU16(cursor, remaining, config.minPlayers) && getU16(cursor, remaining, config.maxPlayers);
}

bool decodeGameConfig(const std::vector<uint8_t>& bytes, GameConfig& config)
{
    const uint8_t* cursor = bytes.data();
    std::size_t remaining = bytes.size();
    return decodeGameConfig(cursor, remaining, config) && remaining == 0;
}
