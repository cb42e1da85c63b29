/*
 * Draws a collapsible timing table pinned to the window's top-left corner. A small header window
 * holds an arrow and a title. When expanded, a second window placed right under it lists each
 * timed section's mean and maximum sample. The expanded flag sits at file scope, so it survives
 * from frame to frame.
 */
#include "TimingsWindow.h"

#include <algorithm>
#include <numeric>

#include <imgui.h>

#include "CornerWindow.h"
#include "Fonts.h"
#include "ImGuiGuards.h"
#include "ImGuiHelpers.h"
#include "Palette.h"
#include "SectionTimer.h"

namespace {

// Shared by every call. The header's arrow receives it, and the content window is drawn only while
// it is true.
bool timingsExpanded = false;

}  // namespace

void drawTimings(const Fonts& fonts, const SectionTimer& timer)
{
    pushFont(fonts, smallFontEntry);
    FontGuard font;

    ImVec2 below;
    {
        CornerWindow header("Timings", /*position=*/ImVec2(0.0f, 0.0f), topLeftPivot);
        if (header.isOpen()) {
            expandArrow(timingsExpanded);
            ImGui::SameLine();
            ImGui::TextColored(palette::grey, "Timings");
        }
        // Read while header still exists. The braces then end header before the content window is
        // made, and that window starts at the header's bottom-left corner.
        below = ImVec2(header.position().x, header.position().y + header.size().y);
    }
    if (!timingsExpanded)
        return;

    CornerWindow content("Timings##content", below, topLeftPivot);
    if (!content.isOpen())
        return;
    if (timer.sections().empty()) {
        ImGui::TextUnformatted("No performance data available");
        return;
    }
    if (!ImGui::BeginTable("PerformanceTable", /*columns=*/3, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders))
        return;
    ImGui::TableSetupColumn("Label");
    ImGui::TableSetupColumn("Average");
    ImGui::TableSetupColumn("Maximum");
    ImGui::TableHeadersRow();
    for (const auto& [name, samples] : timer.sections()) {
        // The mean of an empty window would divide by zero.
        if (samples.empty())
            continue;
        // For samples {1, 2, 6} the row shows mean 3.000 and maximum 6.000.
        double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
        double maximum = *std::max_element(samples.begin(), samples.end());
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::Text("%s", name.c_str());
        ImGui::TableNextColumn();
        ImGui::Text("%.3f", mean);
        ImGui::TableNextColumn();
        ImGui::Text("%.3f", maximum);
    }
    ImGui::EndTable();
}
