/*
 * Tests the desktop UI's top-level draw across app modes: which overlay windows appear (connection
 * status, timings, server log and error toast), which app fields each mode reads or ignores, and
 * which actions result. UI gets the fixture's FakeClock, so a toast ages only when the test
 * advances that clock. Each draw_ renders one frame with a null second argument and appends the
 * emitted actions to actions_. Windows that expand keep their open flag for the whole run, so a
 * test that toggles one must toggle it again to close it.
 */
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeAppState.h"
#include "FakeClock.h"
#include "GameTitles.h"
#include "ImGuiHelpers.h"
#include "ImGuiTestFrame.h"
#include "LobbyMessages.h"
#include "ScriptedRunningGame.h"
#include "UI.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class UITest : public ::testing::Test {
protected:
    ImGuiTestFrame frames_;
    std::shared_ptr<IGame> definition_ = std::make_shared<ScoreTextGame>(glintmarchTitle);
    FakeAppState app_{{definition_}};
    FakeClock clock_;
    UI ui_{frames_.sharedFonts(), clock_};
    std::vector<UIAction> actions_;
    ImGuiTestFrame::Draw draw_ = [this] { ui_.draw(app_, nullptr, actions_); };

    // Clicks a corner window's arrow once it has its size (the flag behind it lives for the whole run).
    void toggle(const char* header)
    {
        // A window takes its size in its first frame, so one frame is drawn before clicking its
        // arrow.
        frames_.frame(draw_);
        ASSERT_TRUE(frames_.click(ImGuiTestFrame::itemId(ImGuiTestFrame::windowId(header), "##expand"), draw_));
    }

    std::size_t acknowledgements() const
    {
        // Only the acknowledgements are counted; other actions in the same frames are ignored.
        return std::count_if(actions_.begin(), actions_.end(), [](const UIAction& action) {
            return std::holds_alternative<AcknowledgeServerLogAction>(action);
        });
    }
};

TEST_F(UITest, OfflinePageStaysSelectedUntilALoggedInFrame)
{
    // Opens the offline tutorial page from the main menu; it stays selected over later frames.
    ASSERT_TRUE(
        frames_.click(ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("MainMenu"), "Glintmarch tutorial"), draw_));
    EXPECT_THAT(frames_.frame(draw_), HasSubstr("Glintmarch Tutorial"));
    EXPECT_THAT(frames_.frame(draw_), HasSubstr("Glintmarch Tutorial"));

    // Logged in: the offline page resets.
    app_.appMode = Lobby;
    app_.loggedIn = true;
    // One logged-in frame resets the offline page, so going back offline shows the main menu with
    // its version text.
    frames_.frame(draw_);
    app_.appMode = Offline;
    app_.loggedIn = false;
    EXPECT_THAT(frames_.frame(draw_), HasSubstr("Game client version 0.1.8"));
}

TEST_F(UITest, OfflineRunDrawsTheLocalOverlays)
{
    ScriptedRunningGame game(definition_, {0, 1}, 15);
    app_.appMode = OfflineGame;
    app_.game = &game;
    app_.teams = {0, 1};
    // The server's answers would show a disconnected player and a stall: they must not be read.
    app_.disconnected = {false, true};
    app_.stalled = 500;
    std::string text = frames_.frame(draw_);
    EXPECT_THAT(text, HasSubstr("All players connected"));
    EXPECT_THAT(text, Not(HasSubstr("Waiting for")));
    EXPECT_THAT(text, Not(HasSubstr("Game client version")));
    EXPECT_THAT(text, HasSubstr("Timings"));
    EXPECT_THAT(text, Not(HasSubstr("Server log")));
}

TEST_F(UITest, ServerGameDrawsTheServersDisconnectionsAndStalls)
{
    ScriptedRunningGame game(definition_, {0, 1}, 15);
    app_.appMode = OnlineGame;
    app_.loggedIn = true;
    app_.serverGameRunning = true;
    app_.game = &game;
    app_.teams = {0, 1};
    app_.disconnected = {false, true};
    // In an online game with the server's game running, the server's disconnect flags and stall
    // value are shown, and the host is offered "End game now".
    app_.stalled = 61;
    std::string text = frames_.frame(draw_);
    EXPECT_THAT(text, HasSubstr("Disconnected:"));
    EXPECT_THAT(text, HasSubstr("Waiting for players"));
    EXPECT_THAT(text, HasSubstr("Timings"));
    EXPECT_THAT(text, HasSubstr("Server log"));
    ASSERT_TRUE(
        frames_.click(ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("##ConnectionStatus"), "End game now"), draw_));
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<EndGameNowAction>(actions_[0]));
}

TEST_F(UITest, ReplayWithoutServerGameDrawsTheLocalOverlays)
{
    // A replay is drawn with the local overlays even though no server game runs, and it also
    // offers "End game now".
    ScriptedRunningGame game(definition_, {0}, 15);
    app_.appMode = Replay;
    app_.game = &game;
    app_.teams = {0};
    std::string text = frames_.frame(draw_);
    EXPECT_THAT(text, HasSubstr("Single player"));
    EXPECT_THAT(text, HasSubstr("End game now"));
}

TEST_F(UITest, TimingsWindowShowsTheApplicationsTimer)
{
    FakeClock clock;
    FrameClock frame;
    frame.clock = &clock;
    frame.frameStart = clock.now();
    // The clock is advanced by half of a 16666667 ns frame before "events" is marked, and
    // nextFrame closes that frame so the timer reports it.
    clock.advance(std::chrono::nanoseconds(16666667 / 2));
    app_.timer.mark("events", frame);
    app_.timer.nextFrame();

    EXPECT_THAT(frames_.frame(draw_), HasSubstr("Timings"));
    toggle("Timings");
    // The row shows only while the window is expanded; the second toggle collapses it again.
    EXPECT_THAT(frames_.frame(draw_), HasSubstr("| events | 0.010 | 0.500 |"));
    toggle("Timings");
    EXPECT_THAT(frames_.frame(draw_), Not(HasSubstr("events")));
}

TEST_F(UITest, ErrorToastAgesWithTheInterfacesClock)
{
    app_.appMode = Lobby;
    app_.loggedIn = true;
    app_.lobby.players = {PlayerRecord{}};
    // The error is stamped with the current time of the UI's own clock, so only clock_ decides how
    // old it is.
    app_.serverErrors = {{"Room is full", clock_.systemTicks(), false}};
    EXPECT_THAT(frames_.frame(draw_), HasSubstr("Server Error: Room is full"));
    clock_.advance(std::chrono::seconds(10));
    EXPECT_THAT(frames_.frame(draw_), HasSubstr("Server Error: Room is full"));
    // The toast still shows at exactly 10 seconds and is gone 1 ms later.
    clock_.advance(std::chrono::milliseconds(1));
    EXPECT_THAT(frames_.frame(draw_), Not(HasSubstr("Server Error")));
}

TEST_F(UITest, ExpandedServerLogIsAcknowledgedInEveryLoggedInFrame)
{
    ScriptedRunningGame game(definition_, {0}, 15);
    app_.appMode = OnlineGame;
    app_.loggedIn = true;
    app_.game = &game;
    app_.teams = {0};
    app_.serverErrors = {{"Room is full", 0, false}, {"Name is taken", 0, false}};
    frames_.frame(draw_);
    // While the server log is collapsed its header shows the number of errors and nothing is
    // acknowledged.
    EXPECT_THAT(frames_.frame(draw_), HasSubstr("Server log (2)"));
    EXPECT_EQ(acknowledgements(), 0u);

    toggle("Server log");
    // Every frame with the log open emits exactly one acknowledgement, and actions_ is cleared
    // before each frame to count that frame alone.
    for (int i = 0; i < 3; ++i) {
        actions_.clear();
        EXPECT_THAT(frames_.frame(draw_), HasSubstr("Name is taken"));
        EXPECT_EQ(acknowledgements(), 1u);
    }

    // Once the session has ended the log is neither drawn nor acknowledged.
    app_.loggedIn = false;
    app_.appMode = OfflineGame;
    actions_.clear();
    EXPECT_THAT(frames_.frame(draw_), Not(HasSubstr("Server log")));
    EXPECT_EQ(acknowledgements(), 0u);

    app_.loggedIn = true;
    app_.appMode = OnlineGame;
    // The open flag survived the offline frame, so this toggle closes the log, and a closed log
    // emits no acknowledgement.
    toggle("Server log");
    actions_.clear();
    frames_.frame(draw_);
    EXPECT_EQ(acknowledgements(), 0u);
}

}  // namespace
