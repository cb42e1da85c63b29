#pragma once

#include <string>
#include <vector>

// One setting a friendly game may change: a number with its range or a choice among
// texts, with its default. The description is the tooltip of the setting's control.
struct SettingDescriptor {
    std::string name;
    std::string description;
    bool isNumber = true;
    int minValue = 0;
    int maxValue = 0;
    int defaultValue = 0;
    std::vector<std::string> choices;
    std::string defaultChoice;
};

// A number setting with its range and default.
inline SettingDescriptor numberSetting(const char* name, int minValue, int maxValue, int defaultValue,
                                       const char* description)
{
    SettingDescriptor descriptor;
    descriptor.name = name;
    descriptor.description = description;
    descriptor.isNumber = true;
    descriptor.minValue = minValue;
    descriptor.maxValue = maxValue;
    descriptor.defaultValue = defaultValue;
    return descriptor;
}
