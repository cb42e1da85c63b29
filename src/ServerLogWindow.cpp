#include "ServerLogWindow.h"

#include <algorithm>
#include <cfloat>
#include <ctime>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "CornerWindow.h"
#include "Fonts.h"
#include "ImGuiGuards.h"
#include "ImGuiHelpers.h"
#include "LobbyState.h"
#include "Palette.h"

namespace {

bool serverLogExpanded = false;

// Entries wrap at this share of the display's width.
constexpr float logWrapFraction = 0.3f;

// One line of the list as drawn: an entry's text is cut into lines of the wrap width, so
// that every line has the same height and only the lines in view are drawn.
struct LogLine {
    std::size_t entry;
    std::string_view text;
    bool first;  // carries the entry's time stamp
    bool last;   // is followed by the entry's separator
};

const char* nextCharacter(const char* s, const char* end)
{
    ++s;
    while (s < end && (static_cast<unsigned char>(*s) & 0xC0) == 0x80)
        ++s;
    return s;
}

// The text's lines at the given width, cut where Dear ImGui's own wrapping cuts: at line
// ends, and between words where a line would grow too wide. Returns the widest line's width.
float appendWrappedLines(std::size_t entry, const std::string& text, float width, std::vector<LogLine>& lines)
{
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const std::size_t begin = lines.size();
    float widest = 0.0f;
    const char* paragraph = text.data();
    const char* const end = text.data() + text.size();
    for (;;) {
        const char* paragraphEnd = std::find(paragraph, end, '\n');
        const char* s = paragraph;
        do {
            const char* cut = font->CalcWordWrapPosition(size, s, paragraphEnd, width);
            if (cut <= s && s < paragraphEnd)
                cut = nextCharacter(s, paragraphEnd);
            lines.push_back({entry, std::string_view(s, static_cast<std::size_t>(cut - s)), false, false});
            widest = std::max(widest, ImGui::CalcTextSize(s, cut).x);
            s = cut;
            while (s < paragraphEnd && (*s == ' ' || *s == '\t'))
                ++s;
        } while (s < paragraphEnd);
        if (paragraphEnd == end)
            break;
        paragraph = paragraphEnd + 1;
    }
    lines[begin].first = true;
    lines.back().last = true;
    return widest;
}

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
    pushFont(fonts, smallFontEntry);
    FontGuard font;

    const ImGuiIO& io = ImGui::GetIO();
    ImVec2 below;
    {
        CornerWindow header("Server log", /*position=*/ImVec2(io.DisplaySize.x, 0.0f), topRightPivot);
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

    // The list stays on the screen and scrolls when it is longer.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(FLT_MAX, io.DisplaySize.y - below.y));
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // The stamps are measured before the window exists, in the font it draws with.
    std::vector<std::string> stamps(log.size());
    std::vector<LogLine> lines;
    float widest = 0.0f;
    for (std::size_t i = log.size(); i-- > 0;) {
        stamps[i] = "[" + formatLogTime(log[i].time) + "]";
        const float stampWidth = ImGui::CalcTextSize(stamps[i].c_str()).x;
        const float textWidth = std::max(1.0f, logWrapFraction * io.DisplaySize.x - stampWidth - spacing);
        widest = std::max(widest, stampWidth + spacing + appendWrappedLines(i, log[i].text, textWidth, lines));
    }
    if (!log.empty())
        ImGui::SetNextWindowContentSize(ImVec2(widest, 0.0f));

    CornerWindow content("Server log##content", below, topRightPivot);
    if (!content.isOpen())
        return true;
    if (log.empty()) {
        ImGui::TextDisabled("No log entries");
        return true;
    }
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImU32 separator = ImGui::GetColorU32(ImGuiCol_Separator);
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(lines.size()), ImGui::GetTextLineHeightWithSpacing());
    while (clipper.Step()) {
        for (int k = clipper.DisplayStart; k < clipper.DisplayEnd; ++k) {
            const LogLine& line = lines[static_cast<std::size_t>(k)];
            const ServerErrorEntry& entry = log[line.entry];
            const float left = ImGui::GetCursorPosX();
            ImGui::PushID(static_cast<int>(line.entry));
            ImGui::PushStyleColor(ImGuiCol_Text, entry.shown ? palette::grey : palette::white);
            if (line.first) {
                ImGui::TextColored(logTimeColour, "%s", stamps[line.entry].c_str());
                ImGui::SameLine();
            } else {
                ImGui::SetCursorPosX(left + ImGui::CalcTextSize(stamps[line.entry].c_str()).x + spacing);
            }
            ImGui::TextUnformatted(line.text.data(), line.text.data() + line.text.size());
            ImGui::PopStyleColor();
            ImGui::PopID();
            if (line.last) {
                // Halfway between this entry's last line and the next entry.
                const ImVec2 at = ImGui::GetCursorScreenPos();
                const float y = at.y - ImGui::GetStyle().ItemSpacing.y * 0.5f;
                const float x0 = ImGui::GetWindowPos().x;
                drawList->AddLine(ImVec2(x0, y), ImVec2(x0 + ImGui::GetWindowWidth(), y), separator);
            }
        }
    }
    return true;
}
