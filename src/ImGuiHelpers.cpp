/*
 * Shared Dear ImGui helpers for the client's screens: the style, centring against the window
 * width, word-wrapped and ellipsized text, table heights, web-link buttons and placing windows
 * clear of others on a display edge. Several read Dear ImGui internals (the current window, its
 * cursor data, the context's window list) to measure what the public API does not expose. Most
 * draw at the cursor of the current window and must be called between Begin and End; the placement
 * helpers read layouts from earlier frames.
 */
#include "ImGuiHelpers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include <SDL3/SDL_misc.h>
#include <imgui_internal.h>

#include "Fonts.h"
#include "Palette.h"

const ImGuiWindowFlags hudWindowFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNavFocus;
// Pages are HUD windows that may scroll vertically.
const ImGuiWindowFlags pageWindowFlags = hudWindowFlags & ~ImGuiWindowFlags_NoScrollbar;

const char* const webSiteAddress = "https://www.brassvale.example";

// Its result sets the per-link failure flag in drawWebLink.
std::function<bool(const char* url)> openUrl = [](const char* url) { return SDL_OpenURL(url); };

namespace {

constexpr ImVec4 linkBlue(0.4f, 0.7f, 1.0f, 1.0f);
constexpr float linkBorderSize = 1.0f;
// The failure lines under a web link: centred on the offline pages, left-aligned in plain
// red on the fatal-error screen.
constexpr ImVec4 linkAddressBlue(0.2f, 0.2f, 1.0f, 1.0f);
constexpr ImVec4 fatalRed(1.0f, 0.0f, 0.0f, 1.0f);

// An explicit width wins; otherwise the label's width plus frame padding on both sides, as Button
// sizes itself: a 100-pixel label with 8-pixel padding gives 116.
float buttonWidth(const std::string& label, ImVec2 size)
{
    if (size.x > 0.0f)
        return size.x;
    return ImGui::CalcTextSize(label.c_str(), nullptr, false).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

void drawCentredText(const char* text, const ImVec4& colour)
{
    centreNextItem(ImGui::CalcTextSize(text).x);
    ImGui::TextColored(colour, "%s", text);
}

struct WebLinkInfo {
    const char* label;
    const char* page;  // path and query
    const char* path;  // shown when the browser cannot be opened
    bool withVersion;
    bool centred;
};

// Indexed by the enum's value, so the entries must stay in WebLink's order; pages ending in "?v="
// get the version appended as the query value.
const WebLinkInfo& info(WebLink link)
{
    static const WebLinkInfo links[] = {
        {"Open getting started page on game website", "/gettingstarted?v=", "/gettingstarted", true, true},
        {"Credentials setup", "/setup?v=", "/setup", true, true},
        {"Open downloads page", "/download", "/download", false, false},
        {"Open beta applications page", "/signup?v=", "/signup", true, false},
    };
    return links[static_cast<int>(link)];
}

// One flag per WebLink, kept across frames, so the address stays shown until a later click opens
// the browser.
bool linkFailed[4] = {false, false, false, false};

// Only spaces and tabs count as breaks between words; newlines do not.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

void applyInterfaceStyle()
{
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(15, 15);
    style.WindowRounding = 8;
    style.WindowBorderSize = 1;
    style.ChildRounding = 6;
    style.ChildBorderSize = 1;
    style.FramePadding = ImVec2(8, 4);
    style.FrameRounding = 4;
    style.FrameBorderSize = 0;
    style.ItemSpacing = ImVec2(10, 8);
    style.GrabRounding = 4;
    style.Colors[ImGuiCol_WindowBg] = palette::windowBackground;
    style.Colors[ImGuiCol_ChildBg] = palette::childBackground;
    style.Colors[ImGuiCol_Border] = palette::border;
    style.Colors[ImGuiCol_FrameBg] = palette::frameBackground;
    style.Colors[ImGuiCol_FrameBgHovered] = palette::frameHovered;
    style.Colors[ImGuiCol_Header] = palette::header;
    style.Colors[ImGuiCol_HeaderHovered] = palette::headerHovered;
}

void pushFont(const Fonts& fonts, int entry)
{
    // Pushed at the font's own LegacySize, so each entry keeps its configured size.
    ImFont* font = fonts.fonts.at(entry);
    ImGui::PushFont(font, font->LegacySize);
}

// Example: window 400 wide, item 100, cursor at 15: x is 150, so a 135-wide dummy is placed and
// the item follows on the same line at 150. Nothing moves when x is not past the cursor.
void centreNextItem(float itemWidth)
{
    float x = (ImGui::GetWindowWidth() - itemWidth) * 0.5f;
    float cursorX = ImGui::GetCursorPosX();
    if (x > cursorX) {
        ImGui::Dummy(ImVec2(x - cursorX, 0.0f));
        // Zero spacing keeps the item exactly where the dummy ends.
        ImGui::SameLine(/*offset_from_start_x=*/0.0f, /*spacing=*/0.0f);
    }
}

bool centredButton(const std::string& label, ImVec2 size)
{
    centreNextItem(buttonWidth(label, size));
    return ImGui::Button(label.c_str(), size);
}

bool centredLinkButton(const std::string& label, ImVec2 size)
{
    centreNextItem(buttonWidth(label, size));
    // Five colours and one style variable are pushed here and popped after the button; a change to
    // either list must change the pop counts.
    ImGui::PushStyleColor(ImGuiCol_Button, palette::transparent);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(linkBlue.x, linkBlue.y, linkBlue.z, 0.1f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(linkBlue.x, linkBlue.y, linkBlue.z, 0.2f));
    ImGui::PushStyleColor(ImGuiCol_Border, linkBlue);
    ImGui::PushStyleColor(ImGuiCol_Text, linkBlue);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, linkBorderSize);
    bool clicked = ImGui::Button(label.c_str(), size);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(/*count=*/5);
    return clicked;
}

// The colour is taken by value: va_start after a reference parameter is undefined.
void centredTextColored(const char* format, ImVec4 colour, ...)
{
    va_list args;
    // Two passes: the first, on a copy because a va_list is used up by reading, measures the
    // length; "Score %d" with 42 gives 8, so the buffer holds 9. A negative length from a
    // formatting error leaves a one-byte empty string.
    va_start(args, colour);
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::vector<char> buffer(static_cast<size_t>(std::max(length, 0)) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    drawCentredText(buffer.data(), colour);
}

void centredTextColored(const std::string& text, const ImVec4& colour)
{
    drawCentredText(text.c_str(), colour);
}

void centredWrappedText(const char* text)
{
    // The column is at most 70 font sizes wide and centred in the region. A text under 60% of the
    // column is centred inside it, otherwise it starts at the column's left and wraps at its right
    // edge: with 1000 available and a 13-pixel font the column is 910, and a 300-wide text starts
    // 305 past the column's left.
    float available = ImGui::GetContentRegionAvail().x;
    float width = std::min(available, 70.0f * ImGui::GetFontSize());
    float left = std::max(0.0f, (available - width) * 0.5f) + ImGui::GetCursorPosX();
    float textWidth = ImGui::CalcTextSize(text, nullptr, false, width).x;
    ImGui::SetCursorPosX(0.6f * width > textWidth ? left + (width - textWidth) * 0.5f : left);
    ImGui::PushTextWrapPos(left + width);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
}

void centredWrappedLines(std::string_view text, const ImVec4& colour, float width)
{
    const float lineWidth = width > 0.0f ? width : ImGui::GetContentRegionAvail().x;
    ImFont* font = ImGui::GetFont();
    const float fontSize = ImGui::GetFontSize();
    const char* s = text.data();
    const char* const end = s + text.size();
    // A do-while, so an empty text still takes one line.
    do {
        // Where not even one character fits, the line takes one whole character anyway.
        const char* lineEnd = font->CalcWordWrapPosition(fontSize, s, end, lineWidth);
        // Trailing blanks are trimmed before measuring so they do not shift the centring.
        const char* shownEnd = lineEnd;
        while (shownEnd > s && isBlank(shownEnd[-1]))
            --shownEnd;
        centreNextItem(ImGui::CalcTextSize(s, shownEnd).x);
        ImGui::PushStyleColor(ImGuiCol_Text, colour);
        ImGui::TextUnformatted(s, shownEnd);
        ImGui::PopStyleColor();
        // Blanks after the break are skipped so the next line does not start with one.
        s = std::find_if_not(lineEnd, end, isBlank);
    } while (s < end);
}

void centredSeparator(float fraction)
{
    float available = ImGui::GetContentRegionAvail().x;
    // Drawn straight on the window's draw list, so a Dummy then reserves two item spacings of
    // height: with 600 available and a fraction of 0.5 the line is 300 long and starts 150 in.
    float length = available * fraction;
    ImVec2 cursor = ImGui::GetCursorScreenPos();
    float startX = cursor.x + (available - length) * 0.5f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(startX, cursor.y), ImVec2(startX + length, cursor.y),
                                        ImGui::GetColorU32(ImGuiCol_Separator), 1.0f);
    ImGui::Dummy(ImVec2(0.0f, 2.0f * ImGui::GetStyle().ItemSpacing.y));
}

void placePageWindow()
{
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // A zero pivot makes the viewport's position the window's top-left corner.
    ImGui::SetNextWindowPos(viewport->Pos, ImGuiCond_Always, /*pivot=*/autoSize);
    ImGui::SetNextWindowSize(viewport->Size, ImGuiCond_Always);
}

WindowEndGuard beginPage(const Fonts& fonts, const char* title)
{
    placePageWindow();
    // When Begin returns false, End is still called at once and the guard owes none; otherwise the
    // guard owes End.
    if (!ImGui::Begin("##Page", nullptr, pageWindowFlags)) {
        ImGui::End();
        return WindowEndGuard(true, false);
    }
    {
        // The title font is popped by the guard when this inner scope closes, before the
        // separator.
        pushFont(fonts, titleFontEntry);
        FontGuard font;
        // Passed as a std::string so the title is never read as a format.
        centredTextColored(std::string(title), palette::white);
    }
    ImGui::Spacing();
    ImGui::Separator();
    return WindowEndGuard(true, true);
}

namespace {

// The screen x at which the current window's next line starts.
float lineStartX()
{
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    // The x to which NewLine returns the cursor: window position plus indent plus columns offset.
    return window->Pos.x + window->DC.Indent.x + window->DC.ColumnsOffset.x;
}

}  // namespace

bool wrappedText(std::initializer_list<TextPiece> pieces, float gap)
{
    // The right edge is fixed once from the starting cursor, so every piece wraps against the same
    // edge.
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    ImFont* font = ImGui::GetFont();
    const float fontSize = ImGui::GetFontSize();
    bool hovered = false;
    bool first = true;
    for (const TextPiece& piece : pieces) {
        if (piece.text.empty())
            continue;
        // Pieces after the first continue the current line, `gap` after the previous one.
        if (!first)
            ImGui::SameLine(/*offset_from_start_x=*/0.0f, gap);
        first = false;
        const char* s = piece.text.data();
        const char* const end = s + piece.text.size();
        ImGui::PushStyleColor(ImGuiCol_Text, piece.colour);
        do {
            // A word that does not fit on the rest of a line starts the next one.
            const float x = ImGui::GetCursorScreenPos().x;
            const char* wordEnd = std::find_if(s, end, isBlank);
            if (x > lineStartX() && x + ImGui::CalcTextSize(s, wordEnd).x > right) {
                ImGui::NewLine();
                // In a do-while, continue jumps to the test; s is unchanged, so the word is tried
                // again at the line start, where the x > lineStartX() check lets it through and
                // ends the retry.
                continue;
            }
            // At a line start a word wider than the line is broken inside it here.
            const char* lineEnd = font->CalcWordWrapPosition(fontSize, s, end, right - x);
            ImGui::TextUnformatted(s, lineEnd);
            // Hover is gathered over every fragment, not just the last.
            hovered = hovered || ImGui::IsItemHovered();
            s = std::find_if_not(lineEnd, end, isBlank);
        } while (s < end);
        ImGui::PopStyleColor();
    }
    return hovered;
}

std::string ellipsized(std::string_view text, float width)
{
    static const char* const ellipsis = "...";
    // Example, at 10 pixels a character with a 12-pixel ellipsis and a width of 100: room is 88,
    // so kept stops after 8 characters; the 10th measures 100, which still fits, and the 11th
    // measures 110, so eight characters and the ellipsis are returned. A text of exactly ten
    // returns whole.
    const float room = width - ImGui::CalcTextSize(ellipsis).x;
    // The text is measured as ImGui::CalcTextSize measures it, one character after the other:
    // the advances of the current font at the current size summed in order, the widest line,
    // rounded up to a whole pixel. That measure only grows, so the walk ends where it passes `width`.
    const float fontSize = ImGui::GetFontSize();
    ImFontBaked* baked = ImGui::GetFont()->GetFontBaked(fontSize);
    const float scale = fontSize / baked->Size;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    std::size_t kept = 0;
    float widest = 0.0f;
    float line = 0.0f;
    for (const char* s = begin; s < end;) {
        unsigned int c = static_cast<unsigned char>(*s);
        // ASCII takes one byte; otherwise ImTextCharFromUtf8 writes the decoded character into c
        // and returns how many bytes it used.
        s += c < 0x80 ? 1 : ImTextCharFromUtf8(&c, s, end);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0.0f;
        } else if (c != '\r') {
            line += baked->GetCharAdvance(static_cast<ImWchar>(c)) * scale;
        }
        // Adding 0.99999 and truncating rounds up to a whole pixel, as CalcTextSize does.
        const float measured = IM_TRUNC(std::max(widest, line) + 0.99999f);
        if (measured > width)
            return std::string(text.substr(0, kept)) + ellipsis;
        // Cuts fall before a character's first byte.
        if (measured <= room && s < end && (static_cast<unsigned char>(*s) & 0xC0) != 0x80)
            kept = static_cast<std::size_t>(s - begin);
    }
    return std::string(text);
}

void ellipsizedText(std::string_view text)
{
    ImGui::TextUnformatted(ellipsized(text, ImGui::GetContentRegionAvail().x).c_str());
}

void ellipsizedText(std::string_view text, const ImVec4& colour)
{
    ellipsizedText(text, colour, ImGui::GetContentRegionAvail().x);
}

void ellipsizedText(std::string_view text, const ImVec4& colour, float width)
{
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(ellipsized(text, width).c_str());
    ImGui::PopStyleColor();
}

float tableHeightShowingRows(const char* tableName, std::size_t rows, float most)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    // Example: a 13-pixel text line with 2-pixel cell padding gives rows of 17; five rows need 6 ×
    // 17 + 2 = 104 without a scroll bar. With only 10 available the result is one row, 17.
    const float row = ImGui::GetTextLineHeight() + 2.0f * style.CellPadding.y;
    // The table is found from an earlier frame; before its first frame it is null and no scroll
    // bar is assumed.
    const ImGuiTable* table = ImGui::TableFindByID(ImGui::GetID(tableName));
    // A table that scrolls has a window of its own, whose scroll bar takes from its height.
    const bool scrollbar = table && table->InnerWindow != table->OuterWindow && table->InnerWindow->ScrollbarX;
    // The header row, the rows, the outer borders and the scroll bar.
    const float whole = static_cast<float>(rows + 1) * row + 2.0f + (scrollbar ? style.ScrollbarSize : 0.0f);
    const float available = most > 0.0f ? most : ImGui::GetContentRegionAvail().y;
    return std::min(whole, std::max(available, row));
}

void drawWebLink(WebLink link, uint32_t clientVersion)
{
    const WebLinkInfo& l = info(link);
    bool& failed = linkFailed[static_cast<int>(link)];
    if (centredLinkButton(l.label, autoSize)) {
        // Built only on a click; the page's query value, when it has one, is the version text.
        std::string url = std::string(webSiteAddress) + l.page + (l.withVersion ? versionString(clientVersion) : "");
        failed = !openUrl(url.c_str());
    }
    if (!failed)
        return;
    std::string address = std::string(webSiteAddress) + l.path;
    // Centred red text on the offline pages; left-aligned fatal red text with a plain address on
    // the fatal-error screen.
    if (l.centred) {
        centredTextColored("Failed to open browser. Please visit:", palette::red);
        centredTextColored(address, linkAddressBlue);
    } else {
        ImGui::TextColored(fatalRed, "Failed to open browser. Please visit:");
        ImGui::TextUnformatted(address.c_str());
    }
}

const std::string& versionString(uint32_t version)
{
    // Millions, thousands and units: 2013004 reads 2.13.4.
    static const std::string text = std::to_string(version / 1000000) + "." + std::to_string(version % 1000000 / 1000) +
        "." + std::to_string(version % 1000);
    return text;
}

namespace {

// How far the windows other than `own` that rest on the edge and overlap the span [left, right)
// across reach into the display, as a y; the edge itself when there are none. Windows count
// when active in this frame, or with lastFrame, when they were active in the previous one.
float edgeWindowsReach(const ImGuiWindow* own, float left, float right, ScreenEdge edge, bool lastFrame)
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Starts at the edge itself: 0 for the top, the display height for the bottom.
    float y = edge == ScreenEdge::Top ? 0.0f : display.y;
    const ImGuiWindowFlags passing = ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_Popup;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        const bool shown = lastFrame ? window->WasActive : window->Active;
        // The fallback window, the caller's own, hidden ones and children, tooltips and popups
        // never count.
        if (window == own || !shown || window->Hidden || window->IsFallbackWindow || (window->Flags & passing) != 0)
            continue;
        const ImRect box = window->Rect();
        // Half-open overlap: a window ending exactly at `left` or starting at `right` is beside
        // the span, not over it.
        if (box.Min.x >= right || box.Max.x <= left)
            continue;
        // Top windows push the result down to their bottom; bottom windows pull it up to their
        // top, so the farthest reach wins.
        if (edge == ScreenEdge::Top && box.Min.y <= 0.0f)
            y = std::max(y, box.Max.y);
        else if (edge == ScreenEdge::Bottom && box.Max.y >= display.y)
            y = std::min(y, box.Min.y);
    }
    return y;
}

}  // namespace

float clearOfEdgeWindows(const char* windowName, ScreenEdge edge)
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImGuiWindow* own = ImGui::FindWindowByName(windowName);
    // A window not yet created measures 0 wide, so only windows crossing the display's centre line
    // count.
    const float width = own ? own->Size.x : 0.0f;
    const float left = (display.x - width) * 0.5f;
    return edgeWindowsReach(own, left, left + width, edge, /*lastFrame=*/false);
}

float centredClearOfTopWindows(const char* windowName)
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGuiWindow* own = ImGui::FindWindowByName(windowName);
    const ImVec2 size = own ? ImGui::CalcWindowNextAutoFitSize(own) : ImVec2(0.0f, 0.0f);
    const float left = (display.x - size.x) * 0.5f;
    // Previous-frame windows are used because the heads-up display is drawn after this window.
    const float clear = edgeWindowsReach(own, left, left + size.x, ScreenEdge::Top, /*lastFrame=*/true);
    const float centred = (display.y - size.y) * 0.5f;
    // Example: display 600 high, window 200: centred is 200, a top window reaching 250 gives 250,
    // and the result never exceeds 400; a window taller than the display rests at 0.
    return std::max(0.0f, std::min(std::max(centred, clear), display.y - size.y));
}

float displayLineRoom()
{
    const float display = ImGui::GetMainViewport()->WorkSize.x;
    const float safeArea = ImGui::GetStyle().DisplaySafeAreaPadding.x;
    const float padding = ImGui::GetCurrentWindow()->WindowPadding.x;
    // Example: work width 800, safe-area padding 3 and window padding 15 leave 764.
    return display - 2.0f * safeArea - 2.0f * padding;
}

void wrappedTooltip(const char* text)
{
    if (!ImGui::BeginTooltip())
        return;
    // The wrap position is relative to the tooltip window, so the cursor's x is added.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + displayLineRoom());
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

void sameLineIfRoom(float itemWidth, float spacing)
{
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Measured from the window's content start rather than the screen, so the result does not
    // depend on where the window rests.
    const float lineEnd = window->DC.CursorPosPrevLine.x - window->DC.CursorStartPos.x;
    if (lineEnd + spacing + itemWidth <= displayLineRoom())
        ImGui::SameLine(/*offset_from_start_x=*/0.0f, spacing);
}

float widthForFigures(std::string_view text)
{
    std::string zeros(text);
    // "12:45" is measured as "00:00".
    std::replace_if(
        zeros.begin(), zeros.end(), [](char c) { return c >= '0' && c <= '9'; }, '0');
    return ImGui::CalcTextSize(zeros.c_str()).x;
}
