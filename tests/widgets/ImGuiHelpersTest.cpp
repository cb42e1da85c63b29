/*
 * Tests the ImGui helper functions by drawing real frames and checking the text, rectangles and
 * calls they produce. Tests that need mouse input use the ImGuiHelpersTest fixture, which builds a
 * headless app and fonts from a test data folder and puts the global openUrl hook back after each
 * test. The other tests draw into an ImGuiTestFrame and inspect the lines of text it returns, or
 * the item and window rectangles read back from the ImGui context during the frame. Several tests
 * draw more than one frame, because clicks and edge layout depend on what earlier frames left
 * behind.
 */
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "AppFixture.h"
#include "Fonts.h"
#include "ImGuiHelpers.h"
#include "ImGuiTestFrame.h"
#include "LobbyMessages.h"
#include "Palette.h"

namespace {

// Fixture for tests that drive whole app frames with a mouse position and button state.
class ImGuiHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = makeHeadlessApp(data);
        fonts = std::make_unique<Fonts>(false, 1.0f, data.folder().c_str());
        // Tests replace the global openUrl with a stub, so the previous hook is kept here and
        // restored in TearDown for later tests.
        savedOpenUrl = openUrl;
    }
    void TearDown() override { openUrl = savedOpenUrl; }

    // Runs one frame with the mouse at pos, pressed or not.
    template <typename Draw>
    void frame(Draw draw, ImVec2 mouse = ImVec2(-1, -1), bool down = false)
    {
        runAppFrame(*app, draw, mouse, down);
    }
    // Presses and releases the mouse over the item that draw reports through lastRect.
    template <typename Draw>
    void click(Draw draw, const ImRect& at)
    {
        // Release, press, release over the item's centre: the first frame puts the mouse over the
        // item before the press, and ImGui reports a click on the release that follows a press
        // over the same item.
        frame(draw, at.GetCenter(), false);
        frame(draw, at.GetCenter(), true);
        frame(draw, at.GetCenter(), false);
    }

    // Declared before app and fonts, so it is destroyed after them and the folder outlives both.
    TestDataFolder data;
    std::shared_ptr<SDL3App> app;
    std::unique_ptr<Fonts> fonts;
    std::function<bool(const char*)> savedOpenUrl;
};

TEST(ImGuiHelpersVersionStringTest, ReadsThreeNumbersAndStaysTheSame)
{
    const std::string& first = versionString(lobbyClientVersion);
    EXPECT_EQ(first, "0.1.8");
    // Same address on the second call, so the string is built once and the same reference is
    // returned each time.
    EXPECT_EQ(&versionString(lobbyClientVersion), &first);
}

TEST(ImGuiHelpersEllipsisTest, KeepsTheWholeCharactersThatFitBesideTheEllipsis)
{
    ImGuiTestFrame ui;
    const float width = 150.0f;
    struct Case {
        std::string text;
        std::size_t characterBytes;
    };
    std::string umlauts;
    // 49 two-byte characters make 98 bytes, about as wide as the 99 one-byte W's, so both need
    // cutting at 150 pixels.
    for (int i = 0; i < 49; ++i)
        umlauts += "\xC3\x84";
    const Case cases[] = {{std::string(99, 'W'), 1}, {umlauts, 2}};
    ui.frame([&] {
        EXPECT_EQ(ellipsized("Ann", width), "Ann");
        // At one pixel nothing fits, and the result is the ellipsis alone even though it is wider
        // than the width.
        EXPECT_EQ(ellipsized(cases[0].text, 1.0f), "...");
        for (const Case& c : cases) {
            const std::string cut = ellipsized(c.text, width);
            // ASSERT stops this case when no character was kept, because the substr arithmetic
            // below assumes at least one.
            ASSERT_GT(cut.size(), 3u);
            const std::string kept = cut.substr(0, cut.size() - 3);
            EXPECT_EQ(cut.substr(kept.size()), "...");
            EXPECT_EQ(c.text.substr(0, kept.size()), kept);
            // A kept length that is a multiple of the character size means the cut fell between
            // characters.
            EXPECT_EQ(kept.size() % c.characterBytes, 0u) << "cut inside a character";
            EXPECT_LE(ImGui::CalcTextSize(cut.c_str()).x, width);
            const std::string oneMore = c.text.substr(0, kept.size() + c.characterBytes) + "...";
            // Checks the cut is the longest: the next whole character plus the ellipsis must
            // overflow.
            EXPECT_GT(ImGui::CalcTextSize(oneMore.c_str()).x, width) << "a character more would have fitted";
        }
    });
}

// The text when ImGui::CalcTextSize measures it within `width`, otherwise its longest start,
// cut before a character's first byte, that CalcTextSize measures within `width` beside the
// ellipsis: every start measured whole and on its own.
std::string measuredCut(const std::string& text, float width)
{
    const char* const begin = text.c_str();
    if (text.empty() || ImGui::CalcTextSize(begin, begin + text.size()).x <= width)
        return text;
    const std::string ellipsis = "...";
    // May be negative when even the ellipsis does not fit; then no start fits and the result is
    // just "...".
    const float room = width - ImGui::CalcTextSize(ellipsis.c_str()).x;
    std::size_t kept = 0;
    // Cut 0 is never tested, so kept stays 0 when nothing fits.
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so a cut at one of them would split a
        // character and is skipped.
        const bool characterStart = (static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80;
        // The scan goes on past the first start that fails to fit, so the longest fitting start
        // wins even where width does not grow with length, as with text holding a newline, which
        // is measured by its widest line.
        if (characterStart && ImGui::CalcTextSize(begin, begin + cut).x <= room)
            kept = cut;
    }
    return text.substr(0, kept) + ellipsis;
}

TEST(ImGuiHelpersEllipsisTest, CutsWhereDearImGuiMeasuresEveryStartOnItsOwn)
{
    ImGuiTestFrame ui;
    const std::string texts[] = {
        "Ann",
        "Wil Iliff-Warrington",
        "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m-\xC3\x91\xC3\xBA\xC3\xB1"
        "ez",
        // Characters of three bytes, which the font lacks.
        "\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xAE\xE9\x95\xB7\xE3\x81\x84 player",
        // Characters of four bytes, beyond the 16-bit characters Dear ImGui draws.
        "\xF0\x9F\x99\x82 smile \xF0\x9F\x99\x82",
        "Two\nlines, the second one wider",
        "Line\r\nends\n\nand a last line",
        // A stray continuation byte and a first byte with nothing after it.
        "Stray\x80 byte \xC3",
    };
    // Fonts other than the default one, at their own sizes.
    const int fontEntries[] = {smallFontEntry, titleFontEntry};
    // Half-pixel steps: a cut a pixel early or late shows up as a mismatch.
    const float step = 0.5f;
    ui.frame([&] {
        for (const int entry : fontEntries) {
            pushFont(ui.fonts(), entry);
            for (const std::string& text : texts) {
                const float whole = ImGui::CalcTextSize(text.c_str()).x;
                // Every half pixel, so that a cut a pixel early or late, or whole a pixel early, shows.
                for (float width = 0.0f; width <= whole + step; width += step) {
                    const std::string expected = measuredCut(text, width);
                    if (ellipsized(text, width) != expected) {
                        EXPECT_EQ(ellipsized(text, width), expected) << "font " << entry << ", width " << width;
                        // Stops this text at the first mismatch, so a wrong text is reported once
                        // rather than at every half pixel.
                        break;
                    }
                }
            }
            ImGui::PopFont();
        }
    });
}

TEST(ImGuiHelpersWrappedTextTest, BreaksBetweenWordsWithinTheRegionAndKeepsEveryWord)
{
    ImGuiTestFrame ui;
    const std::string label = "Tail loss on bounce (up to world pixels, speed dependent):";
    const std::string longWord(99, 'W');
    const float gap = 8.0f;
    // Draws content in a 260-pixel-wide window at the origin and returns the frame's text; the
    // window title is the first captured line.
    auto draw = [&](const std::function<void()>& content) {
        return ui.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(260, 600));
            ImGui::Begin("Narrow", nullptr, ImGuiWindowFlags_NoSavedSettings);
            content();
            ImGui::End();
        });
    };
    // Rejoins the captured lines with the separator, so comparing the result with the source text
    // shows that no word was lost or split.
    auto joined = [](const std::string& text, const char* separator) {
        std::string all;
        for (const std::string& line : ImGuiTestFrame::lines(text))
            all += (all.empty() ? "" : separator) + line;
        return all;
    };

    std::string text = draw([&] { wrappedText({{label, palette::orange}, {"170"}}, gap); });
    EXPECT_GT(ImGuiTestFrame::lines(text).size(), 1u);
    EXPECT_EQ(joined(text, " "), "Narrow " + label + " 170");
    ImGuiTestFrame::expectNothingPastRightEdge("Narrow");

    // After a square on the same line; a word wider than the whole line is broken inside.
    text = draw([&] {
        ImGui::ColorButton("##square", palette::green, ImGuiColorEditFlags_NoTooltip);
        ImGui::SameLine();
        wrappedText({{longWord}}, gap);
    });
    // Joined with nothing because the long word is broken inside; equal to the whole word means no
    // character was dropped.
    EXPECT_EQ(joined(text, ""), "Narrow" + longWord);
    ImGuiTestFrame::expectNothingPastRightEdge("Narrow");
}

TEST(ImGuiHelpersWrappedTextTest, CentredLinesBreakBetweenWordsAndCentreTheirLastLine)
{
    ImGuiTestFrame ui;
    struct Case {
        std::string text;
        const char* joiner;  // what joins the lines back into the text
        std::size_t lines;
    };
    const std::string longWord(40, 'W');
    const std::string sentence = "If you have a credentials string, paste it here, then press the button below";
    // Expected line counts for a 360-pixel window; empty text draws no line at all.
    const Case cases[] = {{"Fits on one line", " ", 1}, {sentence, " ", 3}, {longWord, "", 3}, {"", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ImRect window;
        ImRect lastLine;
        const std::vector<std::string> lines = ImGuiTestFrame::lines(ui.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(360, 600));
            // No title bar, so the captured lines are only the wrapped text.
            ImGui::Begin("Narrow", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
            centredWrappedLines(c.text, palette::grey);
            // The last item drawn is the last line, which the centring check below measures.
            lastLine = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            window = ImGui::GetCurrentWindow()->Rect();
            ImGui::End();
        }));
        ASSERT_EQ(lines.size(), c.lines);
        std::string joined;
        for (const std::string& line : lines)
            joined += (joined.empty() ? "" : c.joiner) + line;
        EXPECT_EQ(joined, c.text);
        ImGuiTestFrame::expectNothingPastRightEdge("Narrow");
        if (!lines.empty()) {
            // Equal margins on both sides, within a pixel, mean the last line is centred.
            EXPECT_NEAR(lastLine.Min.x - window.Min.x, window.Max.x - lastLine.Max.x, 1.0f) << "centred";
        }
    }
}

TEST_F(ImGuiHelpersTest, CentredButtonStartsAtTheCentreOrAtTheCursor)
{
    ImRect wide, narrow;
    frame([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 200));
        ImGui::Begin("wide", nullptr, ImGuiWindowFlags_NoDecoration);
        centredButton("Go", ImVec2(100, 0));
        wide = ImGui::GetCurrentContext()->LastItemData.Rect;
        ImGui::End();
        ImGui::SetNextWindowPos(ImVec2(0, 250));
        ImGui::SetNextWindowSize(ImVec2(80, 100));
        ImGui::Begin("narrow", nullptr, ImGuiWindowFlags_NoDecoration);
        centredButton("Go", ImVec2(100, 0));
        narrow = ImGui::GetCurrentContext()->LastItemData.Rect;
        ImGui::End();
    });
    // A 100-pixel button in a 400-pixel window: (400 - 100) / 2 = 150.
    EXPECT_FLOAT_EQ(wide.Min.x, 150);
    // The 80-pixel window is narrower than the button, so it starts at the cursor, which sits at
    // the window padding.
    EXPECT_FLOAT_EQ(narrow.Min.x, ImGui::GetStyle().WindowPadding.x) << "drawn at the cursor, not clipped";
}

TEST_F(ImGuiHelpersTest, FailedWebLinkShowsTheAddressUntilALaterClickSucceeds)
{
    bool opens = false;
    std::string opened;
    // Stub records the URL and returns opens, so the test chooses whether opening fails.
    openUrl = [&](const char* url) {
        opened = url;
        return opens;
    };
    ImRect button;
    bool failureShown = false;
    auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(900, 400));
        ImGui::Begin("links", nullptr, ImGuiWindowFlags_NoDecoration);
        drawWebLink(WebLink::GettingStarted, lobbyClientVersion);
        button = ImGui::GetCurrentContext()->LastItemData.Rect;
        // The cursor is pushed below 80 pixels only when extra content was drawn under the button
        // after a failure.
        failureShown = ImGui::GetCursorPosY() > 80;
        ImGui::End();
    };
    // A first frame learns the button's rectangle before any click.
    frame(draw);
    // Copied, because draw overwrites button on every frame.
    ImRect linkButton = button;
    click(draw, linkButton);
    EXPECT_EQ(opened, std::string(webSiteAddress) + "/gettingstarted?v=0.1.8");
    EXPECT_TRUE(failureShown);
    // The next click succeeds, and the failure text must go away.
    opens = true;
    click(draw, linkButton);
    EXPECT_FALSE(failureShown);
}

TEST_F(ImGuiHelpersTest, CentredEdgeWindowsRestClearOfTheCornerWindowsTheyWouldOverlap)
{
    // A corner window on each edge, one window elsewhere, and the two centred windows of a
    // given width; the centred ones are measured from the frame before, as in use.
    auto window = [](const char* name, ImVec2 position, ImVec2 size) {
        ImGui::SetNextWindowPos(position);
        ImGui::SetNextWindowSize(size);
        ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::End();
    };
    float top = -1.0f;
    float bottom = -1.0f;
    ImVec2 display;
    // The centred windows are placed from clearOfEdgeWindows, which measures the windows of the
    // frame before, so each width is drawn for three frames to settle.
    auto draw = [&](float centredWidth) {
        display = ImGui::GetIO().DisplaySize;
        window("topCorner", ImVec2(0, 0), ImVec2(100, 40));
        window("bottomCorner", ImVec2(display.x - 150, display.y - 60), ImVec2(150, 60));
        window("floating", ImVec2(0, 200), ImVec2(display.x, 50));
        top = clearOfEdgeWindows("centredTop", ScreenEdge::Top);
        window("centredTop", ImVec2((display.x - centredWidth) / 2, top), ImVec2(centredWidth, 40));
        bottom = clearOfEdgeWindows("centredBottom", ScreenEdge::Bottom);
        window("centredBottom", ImVec2((display.x - centredWidth) / 2, bottom - 40), ImVec2(centredWidth, 40));
    };
    for (int i = 0; i < 3; ++i)
        frame([&] { draw(ImGui::GetIO().DisplaySize.x - 40); });
    // A window display width - 40 wide spans x 20 to display width - 20, overlapping both corners:
    // top moves below the 40-pixel top corner, and bottom moves above the bottom corner at display
    // height - 60. The full-width floating window at y 200 leaves both values alone.
    EXPECT_FLOAT_EQ(top, 40.0f);
    EXPECT_FLOAT_EQ(bottom, display.y - 60);
    for (int i = 0; i < 3; ++i)
        frame([&] { draw(200); });
    // At 200 pixels wide the centred windows overlap neither corner, so they rest on the screen
    // edges.
    EXPECT_FLOAT_EQ(top, 0.0f) << "a narrow window reaches no corner";
    EXPECT_FLOAT_EQ(bottom, display.y);
}

}  // namespace
