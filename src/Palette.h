#pragma once

#include <imgui.h>

// The interface's recurring colours (red, green, blue, alpha). Team colours have their
// own table (TeamColours.h).
namespace palette {

inline constexpr ImVec4 white(1.0f, 1.0f, 1.0f, 1.0f);        // titles
inline constexpr ImVec4 grey(0.7f, 0.7f, 0.7f, 1.0f);         // hints and captions
inline constexpr ImVec4 orange(1.0f, 0.6f, 0.2f, 1.0f);       // labels, values and warnings
inline constexpr ImVec4 light(0.9f, 0.9f, 0.9f, 1.0f);        // player names
inline constexpr ImVec4 green(0.3f, 0.8f, 0.3f, 1.0f);        // success
inline constexpr ImVec4 red(1.0f, 0.2f, 0.2f, 1.0f);          // errors
inline constexpr ImVec4 transparent(0.0f, 0.0f, 0.0f, 0.0f);  // backgrounds left out
inline constexpr ImVec4 yellow(1.0f, 1.0f, 0.3f, 1.0f);       // the time left in a game

// The games' heads-up display windows: dark and see-through over the world.
inline constexpr ImVec4 hudBackground(0.0f, 0.0f, 0.0f, 0.7f);

// The interface's style: dark blue-grey windows, frames and headers.
inline constexpr ImVec4 windowBackground(0.10f, 0.10f, 0.15f, 0.95f);
inline constexpr ImVec4 childBackground(0.08f, 0.08f, 0.12f, 1.00f);
inline constexpr ImVec4 border(0.20f, 0.25f, 0.30f, 0.50f);
inline constexpr ImVec4 frameBackground(0.15f, 0.15f, 0.20f, 1.00f);
inline constexpr ImVec4 frameHovered(0.25f, 0.25f, 0.35f, 1.00f);
inline constexpr ImVec4 header(0.20f, 0.25f, 0.35f, 1.00f);
inline constexpr ImVec4 headerHovered(0.30f, 0.35f, 0.50f, 1.00f);

// Player cards in a room: the own card warm and outlined, the others cool.
inline constexpr ImVec4 ownCardBackground(0.25f, 0.2f, 0.1f, 1.0f);
inline constexpr ImVec4 ownCardBorder(1.0f, 0.8f, 0.2f, 0.8f);
inline constexpr ImVec4 otherCardBackground(0.15f, 0.15f, 0.2f, 1.0f);
inline constexpr ImVec4 readyBoxBackground(0.3f, 0.3f, 0.35f, 1.0f);

}  // namespace palette
