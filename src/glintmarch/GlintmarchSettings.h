#pragma once

// The names of Glintmarch's number settings, as rooms carry them, the definition describes
// them and the running game reads them.
inline constexpr const char* durationSetting = "Duration";
inline constexpr const char* numberToSpawnSetting = "Number to spawn";
inline constexpr const char* spawnIntervalSetting = "Spawn interval";
// Each activity's supply, in activity code order (activityInfos names them per activity).
inline constexpr const char* bridgeOrdersSetting = "Bridge orders";
inline constexpr const char* horizontalBridgeOrdersSetting = "Horizontal bridge orders";
inline constexpr const char* raiseGroundOrdersSetting = "Raise ground orders";
inline constexpr const char* blockOrdersSetting = "Block orders";
inline constexpr const char* digDownOrdersSetting = "Dig down orders";
inline constexpr const char* digSidewaysOrdersSetting = "Dig sideways orders";
inline constexpr const char* digUpwardsOrdersSetting = "Dig upwards orders";
