#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include <imgui.h>

#include "ImGuiGuards.h"

class Fonts;

// The entries of the Fonts map.
inline constexpr int smallFontEntry = 0;  // tables, lists and logs
inline constexpr int titleFontEntry = 2;

// Pushes a font of the map at its own size; a FontGuard pops it. A missing entry throws
// the map's std::out_of_range.
void pushFont(const Fonts& fonts, int entry);

// Sets the interface's spacing, rounding and colours on the current Dear ImGui context; every
// screen is laid out for them.
void applyInterfaceStyle();

// Size 0 on an axis lets Dear ImGui choose: a button fits its label, a child window or a
// table takes the rest of the region.
inline constexpr ImVec2 autoSize(0.0f, 0.0f);
// Centred separators span half the width on every screen.
inline constexpr float separatorFraction = 0.5f;

// The common look of every screen: widgets centred against the current window's full width.
// Moves the cursor so that an item of this width starts centred (or stays where it is
// when the window is too narrow).
void centreNextItem(float itemWidth);
bool centredButton(const std::string& label, ImVec2 size);
bool centredLinkButton(const std::string& label, ImVec2 size);
void centredTextColored(const char* format, ImVec4 colour, ...) __attribute__((format(printf, 1, 3)));
// Draws the text as it is: texts may come from players or servers, so they are never
// read as a format.
void centredTextColored(const std::string& text, const ImVec4& colour);
void centredWrappedText(const char* text);
// Draws the text as centred lines no wider than `width` (the rest of the region when 0),
// broken between words, inside a word only when one word is wider than a line; a text that
// fits is the single line centredTextColored draws. Never read as a format.
void centredWrappedLines(std::string_view text, const ImVec4& colour, float width = 0.0f);
void centredSeparator(float fraction);
WindowEndGuard beginPage(const Fonts& fonts, const char* title);

// One stretch of running text in one colour; the text is drawn as it is, never read as a format.
struct TextPiece {
    std::string_view text;
    ImVec4 colour = ImGui::GetStyleColorVec4(ImGuiCol_Text);
};
// Draws the pieces as one run of text from the cursor on, `gap` apart, broken between words
// where a line reaches the right edge of the region, so that nothing is cut off at that edge;
// a word longer than a whole line is broken inside, and an empty piece takes no room. Returns
// whether the mouse is over any of it.
bool wrappedText(std::initializer_list<TextPiece> pieces, float gap);

// The text as it fits in `width` at the current font, by ImGui::CalcTextSize's measure: whole
// when it fits, otherwise its longest start that fits beside an ellipsis, cut before a UTF-8
// character's first byte (never inside a character as Dear ImGui decodes it) and ended with
// the ellipsis, which stands alone when not even one character fits beside it. Reads the text
// only as far as it fits in `width`, so that a text of any length (a name from a server)
// costs no more than the part of it that is drawn.
std::string ellipsized(std::string_view text, float width);
// Draws the text cut with an ellipsis at the right edge of the region: in a table cell, of its column.
void ellipsizedText(std::string_view text);
void ellipsizedText(std::string_view text, const ImVec4& colour);
// Draws the text cut with an ellipsis to `width`, for a line that keeps room for more after it.
void ellipsizedText(std::string_view text, const ImVec4& colour, float width);

// The height that shows the named table whole when it starts here: a header row and `rows`
// rows of one text line each, its outer borders and, when it showed one in its previous
// frame, its horizontal scroll bar. No more than `most` (the rest of the region when 0) and
// no less than one row.
float tableHeightShowingRows(const char* tableName, std::size_t rows, float most = 0.0f);

// Position and size of every full-screen page window, and its flags: a page whose content is
// taller than the window shows a vertical scroll bar, so that every control stays reachable in
// a small window.
extern const ImGuiWindowFlags pageWindowFlags;
void placePageWindow();
// The flags of the games' heads-up display windows: undecorated, kept where they are
// placed and behind the interface's windows, as pages are, and never scrolled.
extern const ImGuiWindowFlags hudWindowFlags;

// The four places that open a page of the product's web site.
enum class WebLink { GettingStarted, CredentialsSetup, Download, Signup };
// Draws the link's button and, while its last click failed, the address to type. Pages
// that are told the client's version get it as versionString(clientVersion).
void drawWebLink(WebLink link, uint32_t clientVersion);
// The site's address; pages are opened below it.
extern const char* const webSiteAddress;
// Opens a page in the system browser; replaceable so that tests never start a browser.
extern std::function<bool(const char* url)> openUrl;

// The version as three numbers joined by points: 1008 reads 0.1.8.
const std::string& versionString(uint32_t version);

enum class ScreenEdge { Top, Bottom };
// Where a window centred horizontally on the display's top or bottom edge should rest so
// that it stays readable: the edge itself, or just beyond the farthest other window of this
// frame that rests on that edge and would overlap it (an interface window in a corner).
// Tooltips, popups and child windows do not count. The window's width is that of its
// previous frame (such windows fit their content).
float clearOfEdgeWindows(const char* windowName, ScreenEdge edge);
// Where the top of a window centred on the display should rest: centred vertically, or lower
// when that clears the windows that rested on the display's top edge in the previous frame and
// would overlap it (a heads-up display drawn after it), but never so low that its bottom leaves
// the display. The window fits its content, as its previous frame laid it out.
float centredClearOfTopWindows(const char* windowName);

// The widest content that a window fitted to its content shows whole: Dear ImGui keeps such a
// window inside the display less its safe-area padding, and the current window's padding takes
// its share on both sides.
float displayLineRoom();
// A tooltip of the text, wrapped between words where it would be wider than the display
// allows, so that a long one stays readable on a narrow display.
void wrappedTooltip(const char* text);
// Continues the current line, `spacing` after its last item, with an item of this width when
// the line then still fits within displayLineRoom(); otherwise leaves the item to start the
// next line. Decides the same wherever the window rests, so that a window fitted to its content
// keeps its lines from frame to frame.
void sameLineIfRoom(float itemWidth, float spacing);
// The width of the text at the current font with each digit measured as a zero. A zero is as
// wide as the widest digits, within a fraction of a pixel, so this is the room a text of changing
// figures takes while their number stays: lines laid out by it keep still while figures count.
float widthForFigures(std::string_view text);
