#include "ServerLogWindow.h"

#include <algorithm>
#include <ctime>

#include <imgui.h>

#include "CornerWindow.h"
#include "Fonts.h"
#include "ImGuiGuards.h"
#include "LobbyState.h"
#include "Palette.h"

namespace {

// The entries' time stamps: a lighter orange than the palette's, so that the time reads
// apart from the text beside it.
constexpr ImVec4 logTimeColour(1.0f, 0.7f, 0.3f, 1.0f);

bool serverLogExpanded = false;

}  // namespace

std::string formatLogTime(int64_t ticks)
{
    std::time_t seconds = static_cast<std::time_t>(ticks / 10000000);
    // Any 64-bit tick count stays within the years that the conversion can represent.
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

bool drawServerLog(const Fonts& fonts, const std::deque<ServerErrorEntry>& log)
{
    ImFont* small = fonts.fonts.at(0);
    ImGui::PushFont(small, small->LegacySize);
    FontGuard font;

    const ImGuiIO& io = ImGui::GetIO();
    ImVec2 below;
    {
        CornerWindow header("Server log", ImVec2(io.DisplaySize.x, 0.0f), ImVec2(1.0f, 0.0f));
        if (header.isOpen()) {
            auto unseen = std::count_if(log.begin(), log.end(), [](const ServerErrorEntry& e) { return !e.shown; });
            if (unseen == 0)
                ImGui::TextColored(palette::grey, "Server log");
            else
                ImGui::TextColored(palette::red, "Server log (%ld)", static_cast<long>(unseen));
            ImGui::SameLine();
            expandArrow(serverLogExpanded);
        }
        below = ImVec2(header.position().x + header.size().x, header.position().y + header.size().y);
    }
    if (!serverLogExpanded)
        return false;

    CornerWindow content("Server log##content", below, ImVec2(1.0f, 0.0f));
    if (!content.isOpen())
        return true;
    if (log.empty()) {
        ImGui::TextDisabled("No log entries");
        return true;
    }
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 0.3f * io.DisplaySize.x);
    for (std::size_t i = log.size(); i-- > 0;) {
        const ServerErrorEntry& entry = log[i];
        ImGui::PushID(static_cast<int>(i));
        ImGui::PushStyleColor(ImGuiCol_Text, entry.shown ? palette::grey : palette::white);
        ImGui::TextColored(logTimeColour, "[%s]", formatLogTime(entry.time).c_str());
        ImGui::SameLine();
        ImGui::TextWrapped("%s", entry.text.c_str());
        ImGui::Separator();
        ImGui::PopStyleColor();
        ImGui::PopID();
    }
    ImGui::PopTextWrapPos();
    return true;
}
