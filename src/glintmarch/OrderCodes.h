#pragma once

#include <array>
#include <cstdint>

// The codes of the seven activities and four triggers as they travel in order bytes, and
// what the order text, the heads-up display and the settings call them.

enum ActivityCode : uint8_t {
    activityBridge = 0,
    activityHorizontalBridge = 1,
    activityRaiseGround = 2,
    activityBlock = 3,
    activityDigDown = 4,
    activityDigSideways = 5,
    activityDigUpwards = 6,
};

enum TriggerCode : uint8_t {
    triggerImmediate = 0,
    triggerBlocked = 1,
    triggerFalling = 2,
    triggerTurned = 3,
};

constexpr uint8_t activityCount = 7;
constexpr uint8_t triggerCount = 4;

struct ActivityInfo {
    const char* textName;
    const char* label;
    // The game setting that holds a player's supply of this activity.
    const char* supplySetting;
    uint8_t defaultTrigger;
};

struct TriggerInfo {
    const char* textName;
    const char* tooltip;
    const char* icon;
};

// Indexed by activity code.
inline constexpr std::array<ActivityInfo, activityCount> activityInfos{{
    {"bridge", "Bridge", "Bridge orders", triggerImmediate},
    {"horizontal_bridge", "Horizontal bridge", "Horizontal bridge orders", triggerFalling},
    {"raise_ground", "Raise ground", "Raise ground orders", triggerImmediate},
    {"block", "Block", "Block orders", triggerImmediate},
    {"dig_down", "Dig down", "Dig down orders", triggerImmediate},
    {"dig_sideways", "Dig sideways", "Dig sideways orders", triggerBlocked},
    {"dig_upwards", "Dig upwards", "Dig upwards orders", triggerBlocked},
}};

// Indexed by trigger code.
inline constexpr std::array<TriggerInfo, triggerCount> triggerInfos{{
    {"immediate", "immediate", "immediate_icon.png"},
    {"blocked", "when blocked", "blocked_icon.png"},
    {"falling", "before falling", "falling_icon.png"},
    {"turned", "after turning", "turned_icon.png"},
}};
