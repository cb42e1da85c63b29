/*
 * Builds the default settings from the descriptors and compares two settings sets map by map.
 */
#include "GameSettings.h"

GameSettings makeDefaultSettings(const std::vector<SettingDescriptor>& descriptors)
{
    GameSettings settings;
    for (const SettingDescriptor& descriptor : descriptors) {
        // A name described once as a number and once as a choice ends up in both maps.
        if (descriptor.isNumber)
            settings.ints[descriptor.name] = descriptor.defaultValue;
        else
            settings.strings[descriptor.name] = descriptor.defaultChoice;
    }
    return settings;
}

bool settingsEqual(const GameSettings& a, const GameSettings& b)
{
    return a.strings == b.strings && a.ints == b.ints;
}
