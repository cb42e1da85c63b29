/*
 * Tests the credentials setup page in its two faces. With credentials stored, it offers only Clear
 * and Back. Without them, it offers a text box, paste from clipboard, Set credentials and a file
 * dialog. The fixture draws `drawCredentialsSetup` with a 100-byte text buffer, an action list and
 * `FakeFileDialog::show`. It brings up SDL's video subsystem once for the suite, so the clipboard
 * can be used. Tests set the buffer, click, press Enter or answer the fake dialog, and then check
 * the actions, the buffer and the rendered lines.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_init.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CredentialsDialog.h"
#include "CredentialsFile.h"
#include "CredentialsSamples.h"
#include "CredentialsSetupPage.h"
#include "FakeAppState.h"
#include "FakeFileDialog.h"
#include "ImGuiTestFrame.h"
#include "OfflinePages.h"
#include "TempDir.h"

using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

namespace {

using Bytes = std::vector<uint8_t>;

// sampleText with its last character changed: the checksum no longer matches.
const std::string brokenText = "AQECAwQFBgcIEBESExQVFhcYGRobHB0eH4tm";

class CredentialsSetupPageTest : public ::testing::Test {
protected:
    // The clipboard belongs to SDL's video subsystem.
    static void SetUpTestSuite() { ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    void SetUp() override
    {
        // Each test starts with an empty clipboard and a zero dialog count, so pasting and the
        // `shown` counts behave the same in every test.
        SDL_ClearClipboardData();
        FakeFileDialog::shown = 0;
    }
    void TearDown() override
    {
        // Polling and then taking the result leaves the credentials dialog state, which these free
        // functions keep outside the fixture, ready for the next test.
        pollCredentialsFileDialog();
        takeCredentialsFileDialogResult();
    }

    ImGuiTestFrame ui_;
    FakeAppState app_;
    // Room for 99 characters plus the terminator.
    std::array<char, 100> text_{};
    std::vector<UIAction> actions_;
    ImGuiTestFrame::Draw draw_ = [this] {
        drawCredentialsSetup(ui_.fonts(), app_, text_, actions_, FakeFileDialog::show);
    };

    static ImGuiID pageItem(const char* label)
    {
        return ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("##Page"), label);
    }

    void setText(const std::string& text)
    {
        // The buffer is zeroed first and at most 99 characters are copied, so the last byte stays
        // a terminator. A 150-character text keeps its first 99.
        text_.fill('\0');
        text.copy(text_.data(), text_.size() - 1);
    }
    // Reads up to the first zero byte.
    std::string text() const { return text_.data(); }
    std::vector<std::string> frameLines() { return ImGuiTestFrame::lines(ui_.frame(draw_)); }

    void pressEnterInTextBox()
    {
        // The click focuses the text box; Enter is then held for one frame and released in the
        // next, as a real key press would be.
        ASSERT_TRUE(ui_.click(pageItem("##Credentials"), draw_));
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(ImGuiKey_Enter, true);
        ui_.frame(draw_);
        io.AddKeyEvent(ImGuiKey_Enter, false);
        ui_.frame(draw_);
    }

    void expectSetCredentials(const Bytes& id, const Bytes& secret)
    {
        ASSERT_EQ(actions_.size(), 1u);
        const auto* set = std::get_if<SetCredentialsAction>(&actions_[0]);
        // `get_if` yields null for any other action type, and the assert stops the test before it
        // is dereferenced.
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->credentials.id, id);
        EXPECT_EQ(set->credentials.secret, secret);
    }
};

TEST_F(CredentialsSetupPageTest, StoredCredentialsShowOnlyClearAndBackAndKeepTheText)
{
    app_.hasCredentialsFile = true;
    setText("half typed");
    std::vector<std::string> lines = frameLines();
    // The separator lines of 32 dashes are dropped, so only the text lines are compared.
    lines.erase(std::remove(lines.begin(), lines.end(), "--------------------------------"), lines.end());
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Credentials Setup", "Credentials found", "[ Clear credentials ]",
                                        "[ Back to main menu ]"}));

    ASSERT_TRUE(ui_.click(pageItem("Clear credentials"), draw_));
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ClearCredentialsAction>(actions_[0]));
    // Clearing the stored credentials leaves the half-typed text in the box.
    EXPECT_EQ(text(), "half typed");
}

TEST_F(CredentialsSetupPageTest, LongLinesWrapInASmallWindow)
{
    ImGui::GetIO().DisplaySize = ImVec2(1024, 600);
    ui_.frame(draw_);
    const std::vector<std::string> lines = frameLines();
    ImGuiTestFrame::expectNothingPastRightEdge("##Page");
    for (const std::string text :
         {"You can find information about obtaining and setting up credentials on the following "
          "page, on the game website:",
          "If you have a credentials.bin file, use the following button to open a file "
          "browser to load these credentials:"}) {
        // This finds a line that begins the text and is followed by a space in it. The text must
        // then equal that line, a space and the next line, meaning it wraps into exactly two lines
        // at a space.
        const auto first = std::find_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return text.starts_with(line + " "); });
        ASSERT_NE(first, lines.end()) << text;
        ASSERT_NE(first + 1, lines.end()) << text;
        EXPECT_EQ(*first + " " + *(first + 1), text);
    }
}

TEST_F(CredentialsSetupPageTest, TextBoxShowsWhetherItsTextIsValidWithoutShowingTheText)
{
    struct Case {
        std::string text;
        const char* validity;  // null: no validity line
    };
    // Empty text shows no validity line. The last case splits a valid text with a space and a line
    // break and still counts as valid.
    const Case cases[] = {
        {"", nullptr},
        {"not credentials", "Not a valid credentials string"},
        {brokenText, "Not a valid credentials string"},
        {sampleText, "This is a valid credentials string"},
        {"AQECAwQFBgcI EBESExQVFhcY\nGRobHB0eH4tl", "This is a valid credentials string"},
    };
    for (const Case& c : cases) {
        setText(c.text);
        std::string rendered = ui_.frame(draw_);
        std::vector<std::string> lines = ImGuiTestFrame::lines(rendered);
        EXPECT_THAT(lines,
                    IsSupersetOf({"Credentials Setup", "No credentials found for server connection",
                                  "You can find information about obtaining and setting up credentials on "
                                  "the following page, on the game website:",
                                  "[ Credentials setup ]", "If you have a credentials string, paste it here:",
                                  "[ Paste from clipboard ]", "[ Set credentials ]",
                                  "If you have a credentials.bin file, use the following button to open a "
                                  "file browser to load these credentials:",
                                  "[ Find credentials file ]", "[ Back to main menu ]"}))
            << c.text;
        // Each of the two messages must appear exactly once when it is expected and not at all
        // otherwise.
        for (const char* validity : {"Not a valid credentials string", "This is a valid credentials string"}) {
            bool shown = c.validity && std::strcmp(c.validity, validity) == 0;
            EXPECT_EQ(std::count(lines.begin(), lines.end(), validity), shown ? 1 : 0) << c.text;
        }
        // Empty text is skipped, since every output contains the empty string. For the other
        // cases, the first eight characters of the text must not appear anywhere in the frame.
        if (!c.text.empty()) {
            EXPECT_THAT(rendered, Not(HasSubstr(c.text.substr(0, 8)))) << "the secret is drawn in the clear";
        }
    }
}

TEST_F(CredentialsSetupPageTest, SetCredentialsOnlyForAValidTextAndThenEmptiesTheBox)
{
    struct Case {
        std::string text;
        bool byEnter;
        bool sets;
    };
    // Only the valid sample sets credentials, whether confirmed by clicking or by Enter. Empty or
    // broken text leaves no action.
    const Case cases[] = {
        {"", false, false},        {brokenText, false, false}, {brokenText, true, false},
        {sampleText, false, true}, {sampleText, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.byEnter ? " by Enter" : " by click"));
        actions_.clear();
        setText(c.text);
        if (c.byEnter)
            pressEnterInTextBox();
        else
            ASSERT_TRUE(ui_.click(pageItem("Set credentials"), draw_));
        if (c.sets) {
            expectSetCredentials(sampleId, sampleSecret);
            EXPECT_EQ(text(), "");
            // The whole buffer is zeroed, not just its first byte.
            EXPECT_TRUE(std::all_of(text_.begin(), text_.end(), [](char ch) { return ch == '\0'; }));
        } else {
            EXPECT_TRUE(actions_.empty());
            EXPECT_EQ(text(), c.text);
        }
    }
    setText(brokenText);
    // Hovering the button while the text is broken shows a tooltip asking for valid text.
    EXPECT_THAT(ui_.hover(pageItem("Set credentials"), draw_), HasSubstr("Please enter a valid credentials string"));
}

TEST_F(CredentialsSetupPageTest, PasteTakesAtMostNinetyNineBytesOfTheClipboard)
{
    setText("kept while the clipboard is empty");
    ASSERT_TRUE(ui_.click(pageItem("Paste from clipboard"), draw_));
    // The clipboard was emptied in `SetUp`, so pasting leaves the box unchanged.
    EXPECT_EQ(text(), "kept while the clipboard is empty");

    struct Case {
        std::string clipboard;
        std::string text;
    };
    std::string digits;
    // 150 characters cycling through 0 to 9; only the first 99 fit.
    for (int i = 0; i < 150; ++i)
        digits += static_cast<char>('0' + i % 10);
    const Case cases[] = {
        {digits, digits.substr(0, 99)},
        {"short", "short"},
        {sampleText, sampleText},
    };
    for (const Case& c : cases) {
        // Filling with 99 'x' first checks that a shorter paste leaves no stale bytes: after
        // "short", bytes 5 to 99 must all be zero.
        setText(std::string(99, 'x'));
        ASSERT_TRUE(SDL_SetClipboardText(c.clipboard.c_str())) << SDL_GetError();
        ASSERT_TRUE(ui_.click(pageItem("Paste from clipboard"), draw_));
        EXPECT_EQ(text(), c.text);
        EXPECT_TRUE(std::all_of(text_.begin() + c.text.size(), text_.end(), [](char ch) { return ch == '\0'; }));
    }
    // The last paste left the valid sample in the box. Pasting alone never produces an action.
    EXPECT_THAT(frameLines(), ::testing::Contains("This is a valid credentials string"));
    EXPECT_TRUE(actions_.empty());
}

TEST_F(CredentialsSetupPageTest, FileDialogOutcomes)
{
    TempDir dir;
    // An id unlike the sample's shows that the set action came from the file.
    const Bytes otherId = {9, 9, 9, 9, 9, 9, 9, 9};
    writeCredentialsFile(Credentials{otherId, sampleSecret}, dir.string() + "/credentials.bin");
    dir.write("broken.bin", "not a credentials file");
    struct Case {
        std::vector<std::string> files;  // empty: cancelled
        bool sets;
    };
    const Case cases[] = {
        {{dir.string() + "/credentials.bin"}, true},
        {{}, false},
        {{dir.string() + "/broken.bin"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.empty() ? "cancelled" : c.files[0]);
        actions_.clear();
        int shownBefore = FakeFileDialog::shown;
        ASSERT_TRUE(ui_.click(pageItem("Find credentials file"), draw_));
        EXPECT_EQ(FakeFileDialog::shown, shownBefore + 1);
        // The answer arrives at the next frame, which turns a readable file into a set action and
        // ignores a cancel or a broken file.
        FakeFileDialog::answer(c.files);
        ui_.frame(draw_);
        if (c.sets)
            expectSetCredentials(otherId, sampleSecret);
        else
            EXPECT_TRUE(actions_.empty());
        // The outcome was consumed: the dialog can be opened again.
        EXPECT_EQ(pollCredentialsFileDialog(), static_cast<uint32_t>(credentialsDialogIdle));
    }
}

TEST_F(CredentialsSetupPageTest, LoadedFileWaitsWhileCredentialsAreStored)
{
    TempDir dir;
    writeCredentialsFile(Credentials{sampleId, sampleSecret}, dir.string() + "/credentials.bin");
    ASSERT_TRUE(ui_.click(pageItem("Find credentials file"), draw_));
    FakeFileDialog::answer({dir.string() + "/credentials.bin"});
    // While credentials are stored, the loaded file produces no action. It is kept and set on the
    // first frame after they are cleared.
    app_.hasCredentialsFile = true;
    ui_.frame(draw_);
    EXPECT_TRUE(actions_.empty());
    app_.hasCredentialsFile = false;
    ui_.frame(draw_);
    expectSetCredentials(sampleId, sampleSecret);
}

TEST_F(CredentialsSetupPageTest, BackReturnsToTheMainMenuFromEitherFace)
{
    OfflinePages pages;
    ImGuiTestFrame::Draw offline = [&] { drawOfflinePages(ui_.fonts(), pages, nullptr, app_, actions_); };
    for (bool stored : {false, true}) {
        app_.hasCredentialsFile = stored;
        // Each round starts on the credentials page, so both faces are checked. Back switches the
        // offline pages to the main menu without producing any action.
        pages.page() = CredentialsSetupPage{};
        EXPECT_EQ(ImGuiTestFrame::lines(ui_.frame(offline)).front(), "Credentials Setup");
        ASSERT_TRUE(ui_.click(pageItem("Back to main menu"), offline));
        EXPECT_TRUE(std::holds_alternative<MainMenuPage>(pages.page())) << stored;
    }
    EXPECT_TRUE(actions_.empty());
}

}  // namespace
