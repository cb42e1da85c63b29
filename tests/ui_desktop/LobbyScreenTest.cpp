/*
 * Tests the lobby screen's page choice, disconnect button, error toast, tab bar and name-change
 * form against a hand-built fake application state. The fixture logs in one player, "Me", in a
 * lobby with four room slots of which only room 3 exists, with that player as its member 0. Tests
 * move the player by setting its room field and draw a frame to see which page comes up. Frames
 * are read back as text lines, and clicks and key events go through ImGuiTestFrame.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeAppState.h"
#include "FakeClock.h"
#include "GameTitles.h"
#include "ImGuiTestFrame.h"
#include "LobbyScreen.h"
#include "LobbyTestWindow.h"
#include "ScriptedRunningGame.h"

using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

const PlayerId ownId{1, 2, 3, 4, 5, 6, 7, 8};
// All times in the toast cases are multiples of this constant.
constexpr int64_t second = 10'000'000;

class LobbyScreenTest : public ::testing::Test {
protected:
    LobbyScreenTest()
    {
        app_.appMode = Lobby;
        app_.loggedIn = true;
        app_.directory.update({{ownId, "Me", false}});
        // A room field of -1 means the player is in no room, so the Multiplayer page comes up
        // first.
        app_.lobby.players = {PlayerRecord{ownId, -1}};
        app_.lobby.rooms.resize(4);
        app_.lobby.rooms[3] = RoomRecord{};
        app_.lobby.rooms[3]->members = {0};
    }

    std::vector<std::string> lines(const ImGuiTestFrame::Draw& draw) { return ImGuiTestFrame::lines(ui_.frame(draw)); }

    ImGuiTestFrame ui_;
    FakeAppState app_{{std::make_shared<ScoreTextGame>(glintmarchTitle)}};
    FakeClock clock_;
    LobbyViewState view_;
    std::vector<UIAction> actions_;
    ImGuiTestFrame::Draw lobby_ = [this] { drawLobby(ui_.fonts(), view_, app_, clock_, actions_); };
    ImGuiTestFrame::Draw nameChange_ = inTestWindow([this] { drawNameChange(app_, view_, actions_); });
};

TEST_F(LobbyScreenTest, PageFollowsTheOwnRoom)
{
    // Page 2 is the room page. It is forced while the player is in a room, and leaving a room
    // sends the view back to page 0. Only after that can page 1, Create Room, be picked again.
    view_.lobbyPage = 1;
    app_.lobby.players[0]->room = 3;
    EXPECT_EQ(lines(lobby_).front(), "Game Room");
    EXPECT_EQ(view_.lobbyPage, 2);
    app_.lobby.players[0]->room = -1;
    EXPECT_EQ(lines(lobby_).front(), "Multiplayer");
    EXPECT_EQ(view_.lobbyPage, 0);
    view_.lobbyPage = 1;
    EXPECT_EQ(lines(lobby_).front(), "Create Room");
}

TEST_F(LobbyScreenTest, RoomFieldBelowMinusOneNamesNoRoom)
{
    view_.lobbyPage = 2;
    // Any room value below -1 is also treated as no room, and it does not index the room list.
    app_.lobby.players[0]->room = -5;
    EXPECT_EQ(lines(lobby_).front(), "Multiplayer");
    EXPECT_EQ(view_.lobbyPage, 0);
}

TEST_F(LobbyScreenTest, DisconnectButton)
{
    ui_.frame(lobby_);
    ASSERT_TRUE(
        ui_.click(ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("##Page"), "Disconnect from server"), lobby_));
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<DisconnectAction>(actions_[0]));
}

TEST_F(LobbyScreenTest, ErrorToastShowsTheNewestUnshownErrorForTenSeconds)
{
    const int64_t now = 1000 * second;
    struct Case {
        std::deque<ServerErrorEntry> log;
        const char* shown;  // null: no toast
    };
    // The cases show the rules. An entry exactly ten seconds old still shows, and one a tenth of a
    // second older does not. An entry already shown stays hidden. The last entry of the log counts
    // as the newest, and its text prints literally even with format signs. A stale last entry
    // hides the toast even when an earlier entry is fresh.
    const Case cases[] = {
        {{{"at ten seconds", now - 10 * second, false}}, "Server Error: at ten seconds"},
        {{{"older", now - 10 * second - second / 10, false}}, nullptr},
        {{{"already shown", now, true}}, nullptr},
        {{{"first", now, false}, {"second %s %d", now, false}}, "Server Error: second %s %d"},
        {{{"first", now, false}, {"second", now - 11 * second, false}}, nullptr},
    };
    for (const Case& c : cases) {
        std::string text = ui_.frame([&] { drawErrorToast(c.log, now); });
        if (c.shown)
            EXPECT_EQ(ImGuiTestFrame::lines(text), std::vector<std::string>{c.shown});
        else
            EXPECT_EQ(text, "") << c.log.back().text;
    }
}

TEST_F(LobbyScreenTest, ErrorToastWrapsALongTextWithinTheDisplay)
{
    ImGui::GetIO().DisplaySize = ImVec2(1024, 600);
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "word" + std::to_string(i) + " ";
    text += "end";
    const std::deque<ServerErrorEntry> log = {{text, 0, false}};
    // The first frame lets the toast measure its wrapped size. The lines checked are those of the
    // second frame.
    ui_.frame([&] { drawErrorToast(log, 0); });
    const std::vector<std::string> shown = lines([&] { drawErrorToast(log, 0); });
    ASSERT_GT(shown.size(), 1u);
    std::string joined;
    for (const std::string& line : shown)
        joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(joined, "Server Error: " + text);
    const ImRect toast = ImGui::FindWindowByName("##ErrorToast")->Rect();
    // The toast window stays inside the 1024 x 600 display, not just its text.
    EXPECT_TRUE(ImRect(ImVec2(0, 0), ImVec2(1024, 600)).Contains(toast)) << toast.Min.x << " to " << toast.Max.x;
}

TEST_F(LobbyScreenTest, TabLabelsStayWholeInANarrowWindow)
{
    for (const ImVec2 display : {ImVec2(1280, 720), ImVec2(1024, 600)}) {
        SCOPED_TRACE(testing::Message() << display.x << " x " << display.y);
        ImGui::GetIO().DisplaySize = display;
        ui_.frame(lobby_);
        // A second frame is drawn so that the widths checked come after the bar has already laid
        // out its tabs once.
        ui_.frame(lobby_);
        ImGuiContext& g = *GImGui;
        ASSERT_EQ(g.TabBars.GetAliveCount(), 1);
        const ImGuiTabBar* bar = nullptr;
        // The pool may hold empty slots, so this scans for the one tab bar that is alive.
        for (int i = 0; !bar && i < g.TabBars.GetMapSize(); ++i)
            bar = g.TabBars.TryGetMapData(i);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->Tabs.Size, 8);
        for (const ImGuiTabItem& tab : bar->Tabs)
            EXPECT_GE(tab.Width, tab.ContentWidth)
                << ImGui::TabBarGetTabName(const_cast<ImGuiTabBar*>(bar), const_cast<ImGuiTabItem*>(&tab));
    }
}

TEST_F(LobbyScreenTest, NameChange)
{
    ImGuiID window = ImGuiTestFrame::windowId("T");
    ImGuiID button = ImGuiTestFrame::itemId(window, "Change Name");
    ImGuiID input = ImGuiTestFrame::itemId(window, "New name");
    EXPECT_THAT(lines(nameChange_), Contains("Current name: Me"));
    // With a 99-character name, the current-name line is cut with an ellipsis and stays within
    // window "T".
    app_.directory.update({{ownId, std::string(99, 'W'), false}});
    const std::string cut = lines(nameChange_).at(1);
    EXPECT_THAT(cut, StartsWith("Current name: WWW"));
    EXPECT_THAT(cut, EndsWith("W..."));
    ImGuiTestFrame::expectNothingPastRightEdge("T");
    app_.directory.update({{ownId, "Me", false}});
    ASSERT_TRUE(ui_.click(button, nameChange_));
    // With the new-name field empty, the click adds no action, and hovering the button gives the
    // reason.
    EXPECT_THAT(ui_.hover(button, nameChange_), HasSubstr("Please enter a new name"));

    ImGuiIO& io = ImGui::GetIO();
    ASSERT_TRUE(ui_.click(input, nameChange_));
    io.AddKeyEvent(ImGuiKey_Enter, true);
    ui_.frame(nameChange_);
    io.AddKeyEvent(ImGuiKey_Enter, false);
    ui_.frame(nameChange_);
    // Enter in an empty field sends nothing either.
    EXPECT_TRUE(actions_.empty());

    ASSERT_TRUE(ui_.click(input, nameChange_));  // Enter ended the editing
    io.AddInputCharactersUTF8(" New %s ");
    ui_.frame(nameChange_);
    io.AddKeyEvent(ImGuiKey_Enter, true);
    ui_.frame(nameChange_);
    io.AddKeyEvent(ImGuiKey_Enter, false);
    ui_.frame(nameChange_);
    ASSERT_EQ(actions_.size(), 1u);
    // The name is sent as typed, with its spaces and "%s" kept. The field is then cleared.
    EXPECT_EQ(std::get<ChangeNameAction>(actions_[0]).name, " New %s ");
    EXPECT_EQ(view_.newName[0], '\0');

    // Text written straight into the buffer is sent by the button just as typed text is.
    std::snprintf(view_.newName, sizeof view_.newName, "Typed");
    ASSERT_TRUE(ui_.click(button, nameChange_));
    ASSERT_EQ(actions_.size(), 2u);
    EXPECT_EQ(std::get<ChangeNameAction>(actions_[1]).name, "Typed");
}

TEST_F(LobbyScreenTest, RequestedResultsTabComesToTheFrontOnce)
{
    view_.selectedResult = 5;
    view_.showResultsRequested = true;
    ui_.frame(lobby_);  // the tab bar selects the tab in the frame after the request
    EXPECT_THAT(lines(lobby_), Contains("No game results yet"));
    EXPECT_FALSE(view_.showResultsRequested);
    EXPECT_EQ(view_.selectedResult, std::nullopt);  // the lobby client holds no record 5
    EXPECT_THAT(lines(lobby_), Contains("No game results yet"));
}

}  // namespace
