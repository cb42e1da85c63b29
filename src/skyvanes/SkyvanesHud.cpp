#include "skyvanes/SkyvanesHud.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <imgui.h>

#include "ImGuiGuards.h"
#include "ImGuiHelpers.h"
#include "Palette.h"
#include "TeamColours.h"
#include "skyvanes/SkyvanesTuning.h"

namespace {

// The status bar rests on the display's top edge, the info line on its bottom edge.
constexpr const char* statusBarWindow = "##StatusBar";
constexpr const char* infoLineWindow = "##TeamInfo";

// Bars narrow down to narrowestBar where the display is too narrow for every player's full bar
// on one line.
constexpr float barHeight = 20.0f;
constexpr float narrowestBar = 90.0f;
constexpr float groupGap = 15.0f;
constexpr const char* healthLabel = "Health: ";

void bar(float fraction, const ImVec4& colour, float width)
{
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, colour);
    ImGui::ProgressBar(fraction, ImVec2(width, barHeight), "");
    ImGui::PopStyleColor();
}

std::string ratioText(int32_t value, int32_t whole)
{
    return std::to_string(value) + "/" + std::to_string(whole);
}

// The width of every bar of the status bar: the widest, up to the full width, with which the
// health line of a bar and a text per player fits on the display. Whole pixels, so that the
// line's items add up to no more than its room; the texts' figures are measured as zeros, so
// that the bars keep their width while the health changes.
float barWidthFor(const std::vector<std::string>& healthTexts)
{
    if (healthTexts.empty())
        return SkyvanesHud::fullBarWidth;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    float rest = ImGui::CalcTextSize(healthLabel).x;
    for (const std::string& text : healthTexts)
        rest += 2.0f * spacing + widthForFigures(text);
    const float fitting = std::floor((displayLineRoom() - rest) / static_cast<float>(healthTexts.size()));
    return std::clamp(fitting, narrowestBar, SkyvanesHud::fullBarWidth);
}

float fractionOf(int32_t value, int32_t whole)
{
    return static_cast<float>(value) / static_cast<float>(whole);
}

void gap()
{
    ImGui::Dummy(ImVec2(groupGap, 0.0f));
    ImGui::SameLine(0.0f, 0.0f);
}

}  // namespace

void SkyvanesHud::drawStatusBar(const SkyvanesStatus& status)
{
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, clearOfEdgeWindows(statusBarWindow, ScreenEdge::Top)),
                            ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    const bool visible = ImGui::Begin(statusBarWindow, nullptr, hudWindowFlags);
    WindowEndGuard endWindow(true, true);
    if (!visible)
        return;

    const size_t players = std::min(status.health.size(), status.slots.size());
    std::vector<std::string> healthTexts;
    for (size_t i = 0; i < players; ++i)
        healthTexts.push_back(ratioText(status.health[i], SkyvanesTuning::shipHealth));
    const float barWidth = barWidthFor(healthTexts);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;

    ImGui::TextUnformatted(healthLabel);
    for (size_t i = 0; i < players; ++i) {
        sameLineIfRoom(barWidth + spacing + widthForFigures(healthTexts[i]), spacing);
        bar(fractionOf(status.health[i], SkyvanesTuning::shipHealth), teamColourVec(status.slots[i]), barWidth);
        ImGui::SameLine();
        ImGui::TextUnformatted(healthTexts[i].c_str());
    }

    ImGui::TextUnformatted("Missiles: ");
    ImGui::SameLine();
    bar(fractionOf(status.missiles, SkyvanesTuning::maxMissiles), palette::white, barWidth);
    ImGui::SameLine();
    ImGui::TextUnformatted(ratioText(status.missiles, SkyvanesTuning::maxMissiles).c_str());

    if (status.lockedSlot) {
        // A lock about to be lost blinks four times a second.
        const bool hidden = status.lockWarning && static_cast<int64_t>(std::trunc(ImGui::GetTime() * 4.0)) % 2 != 0;
        const float alpha = hidden ? 0.0f : 1.0f;
        ImGui::TextColored(ImVec4(palette::white.x, palette::white.y, palette::white.z, alpha), "Target lock on ");
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextColored(teamColourVec(*status.lockedSlot, alpha), "%s", teamColour(*status.lockedSlot).name);
    } else {
        ImGui::TextUnformatted("No target locked");
    }
}

void SkyvanesHud::drawInfoLine(uint16_t slot, int32_t team, int64_t remainingSeconds)
{
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, palette::hudBackground);
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, clearOfEdgeWindows(infoLineWindow, ScreenEdge::Bottom)),
                            ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowSize(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    {
        const bool visible = ImGui::Begin(infoLineWindow, nullptr, hudWindowFlags);
        WindowEndGuard endWindow(true, true);
        if (visible) {
            if (team != slot) {
                gap();
                ImGui::TextUnformatted("You are on team:");
                ImGui::SameLine();
                ImGui::TextColored(teamColourVec(static_cast<size_t>(team)), "%s",
                                   teamColour(static_cast<size_t>(team)).name);
                ImGui::SameLine(0.0f, 0.0f);
            }
            gap();
            const int64_t seconds = std::max<int64_t>(remainingSeconds, 0);
            ImGui::TextColored(palette::yellow, "Time remaining: %02d:%02d", static_cast<int>(seconds / 60),
                               static_cast<int>(seconds % 60));
        }
    }
    ImGui::PopStyleColor();
}
