#pragma once

#include <array>
#include <cstdint>

#include "GlintmarchSettings.h"

// The codes of the seven activities and four triggers as they travel in order bytes, and
// what the order text, the heads-up display and the settings call them; and the direction
// filters of orders.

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
    {"bridge", "Bridge", bridgeOrdersSetting, triggerImmediate},
    {"horizontal_bridge", "Horizontal bridge", horizontalBridgeOrdersSetting, triggerFalling},
    {"raise_ground", "Raise ground", raiseGroundOrdersSetting, triggerImmediate},
    {"block", "Block", blockOrdersSetting, triggerImmediate},
    {"dig_down", "Dig down", digDownOrdersSetting, triggerImmediate},
    {"dig_sideways", "Dig sideways", digSidewaysOrdersSetting, triggerBlocked},
    {"dig_upwards", "Dig upwards", digUpwardsOrdersSetting, triggerBlocked},
}};

// Indexed by trigger code.
inline constexpr std::array<TriggerInfo, triggerCount> triggerInfos{{
    {"immediate", "immediate", "immediate_icon.png"},
    {"blocked", "when blocked", "blocked_icon.png"},
    {"falling", "before falling", "falling_icon.png"},
    {"turned", "after turning", "turned_icon.png"},
}};

// Which marchlings an order may reach (ClickOrder::directionFilter).
enum DirectionFilter : int32_t {
    anyFacing = 0,
    facingLeftOnly = 1,
    facingRightOnly = 2,
};

// Indexed by direction filter: the order text's word for the filter, which is also the name
// of the cursor that shows it (none for anyFacing).
inline constexpr std::array<const char*, 3> directionNames{"", "left", "right"};
