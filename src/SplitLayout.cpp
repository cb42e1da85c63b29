/*
 * Draws two equal children side by side across the region, each half the width that remains after
 * a margin on the left and on the right.
 */
#include "SplitLayout.h"

#include <imgui.h>

#include "Palette.h"

namespace {

// The two halves leave this much of the region free on each side.
constexpr float splitMargin = 100.0f;

}  // namespace

void drawSplitLayout(const char* leftName, const std::function<void()>& left, const char* rightName,
                     const std::function<void()>& right)
{
    ImVec2 available = ImGui::GetContentRegionAvail();
    ImGui::SetCursorPosX(splitMargin);
    // For example, a 1000-pixel region gives w = 800, so each child is 400 wide; a height of 0
    // lets each child take the rest of the region's height.
    float w = available.x - 2.0f * splitMargin;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, palette::transparent);
    bool leftVisible = ImGui::BeginChild(leftName, ImVec2(w / 2.0f, 0.0f));
    ImGui::PopStyleColor();
    if (leftVisible)
        left();
    // EndChild is paired with every BeginChild, even when the child is not visible.
    ImGui::EndChild();
    ImGui::SameLine();
    if (ImGui::BeginChild(rightName, ImVec2(w / 2.0f, 0.0f)))
        right();
    ImGui::EndChild();
}
