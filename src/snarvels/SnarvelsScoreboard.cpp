#include "snarvels/SnarvelsScoreboard.h"

#include <algorithm>
#include <numeric>

#include <imgui.h>

#include "Fonts.h"
#include "ImGuiGuards.h"
#include "ImGuiHelpers.h"
#include "MapLookup.h"
#include "Palette.h"
#include "TeamColours.h"
#include "snarvels/ExitingBody.h"

namespace {

// The scoreboard rests on the display's top edge.
constexpr const char* scoreboardWindow = "##StatusBar";

constexpr int smallFont = 0;

// Lines up to this many font sizes wide show whole, so that a long name leaves most of the
// game in view.
constexpr float widestLineInFontSizes = 25.0f;

// The widest line the scoreboard shows whole: it fits its widest line, but no wider than the
// display allows a window, nor than widestLineInFontSizes.
float widestLine()
{
    return std::min(displayLineRoom(), widestLineInFontSizes * ImGui::GetFontSize());
}

// "name: score" no wider than `width`: the name is cut, so that the score always shows.
std::string scoreLine(const std::string& name, int64_t score, float width)
{
    const std::string rest = ": " + std::to_string(score);
    return ellipsized(name, width - ImGui::CalcTextSize(rest.c_str()).x) + rest;
}

}  // namespace

std::vector<size_t> scoreboardOrder(const std::vector<int64_t>& scores, const std::vector<int32_t>& targetLengths)
{
    std::vector<size_t> order(std::min(scores.size(), targetLengths.size()));
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (scores[a] != scores[b])
            return scores[a] > scores[b];
        return targetLengths[a] > targetLengths[b];
    });
    return order;
}

float exitMultiplier(int32_t targetLength)
{
    return static_cast<float>(exitMultiplierSteps(targetLength) + 2) * 0.5f;
}

void drawScoreboard(const Fonts& fonts, const ScoreboardInput& input)
{
    ImFont* font = lookup(fonts.fonts, smallFont);
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, clearOfEdgeWindows(scoreboardWindow, ScreenEdge::Top)),
                            ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    const bool visible = ImGui::Begin(scoreboardWindow, nullptr, hudWindowFlags);
    WindowEndGuard endWindow(true, true);
    if (!visible)
        return;
    ImGui::PushFont(font, font->LegacySize);
    FontGuard popFont;
    const float width = widestLine();
    for (size_t player : scoreboardOrder(input.scores, input.targetLengths)) {
        const std::string& name = player < input.names.size() ? input.names[player] : std::string();
        const size_t slot = player < input.slots.size() ? input.slots[player] : teamColourCount;
        centredTextColored(scoreLine(name, input.scores[player], width), teamColourVec(slot));
    }
    const uint64_t seconds = input.remainingMicroseconds / 1000000;
    centredTextColored("Time remaining: %02d:%02d", palette::yellow, static_cast<int>(seconds / 60),
                       static_cast<int>(seconds % 60));
    const float multiplier = exitMultiplier(input.localTargetLength);
    if (multiplier != 1.0f)
        centredTextColored("Score multiplier: %.1f", palette::orange, static_cast<double>(multiplier));
}
