/*
 * Tests the desktop lobby's room drawing (room cards with member tables, the details pane and the
 * in-room view) by drawing it inside the test window "T" and reading back the captured text lines,
 * item positions, hovers and clicks. The fixture builds one room whose members are players 0 and
 * 1, plus a third player in no room; each test changes the fake app state or the room before
 * drawing. Items are found by recomputing their ImGui IDs, so helpers such as playerCard and
 * cardItem must hash in the same scope order that the drawing code pushes. Every UIAction the
 * drawing emits collects in actions_, and the tests check it.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeAppState.h"
#include "GameBuilders.h"
#include "GameConfig.h"
#include "GameTitles.h"
#include "HexPrefix.h"
#include "ImGuiTestFrame.h"
#include "LobbyScreen.h"
#include "LobbyTestWindow.h"
#include "RoomView.h"
#include "ScriptedRunningGame.h"

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Indexes 0, 1 and 2 of lobby.players refer to these ids in this order, and the room's member
// lists hold those indexes.
const PlayerId ownId{1, 2, 3, 4, 5, 6, 7, 8};
const PlayerId otherId{0x0A, 0xFF, 0x01, 0, 0, 0, 0, 9};
const PlayerId idleId{7, 7, 7, 7, 7, 7, 7, 7};

class RoomViewTest : public ::testing::Test {
protected:
    // Player 0 is the first member and is shown as host. Its requested slot is -1 (automatic) and
    // its assigned slot is 0. Player 1 asked for slot 2, got it, and is ready. Player 2 has room
    // -1, so it is listed under "Players not in a game".
    RoomViewTest()
    {
        app_.appMode = Room;
        app_.loggedIn = true;
        app_.ownPlayer = 0;
        app_.directory.update({{ownId, "Me", false}, {otherId, "Bo", false}, {idleId, "Idle", false}});
        app_.lobby.players = {PlayerRecord{ownId, 0}, PlayerRecord{otherId, 0}, PlayerRecord{idleId, -1}};
        RoomRecord room;
        room.description = "fun %s";
        room.maxPlayers = 4;
        // The argument is whether guests are admitted; the "guests barred" case passes false to
        // hide the join button from a guest.
        room.gameConfig = pairChallengeConfig(true);
        room.members = {0, 1};
        room.requestedSlot = {-1, 2};
        room.assignedSlot = {0, 2};
        room.ready = {false, true};
        app_.lobby.rooms = {room};
    }

    // Rooms are held as optionals; this assumes slot 0 holds a room, which the constructor sets
    // up.
    RoomRecord& room() { return *app_.lobby.rooms[0]; }

    std::vector<std::string> lines(const ImGuiTestFrame::Draw& draw) { return ImGuiTestFrame::lines(ui_.frame(draw)); }
    // Rests the mouse there long enough for a tooltip; returns the last frame's text.
    std::string restMouseAt(ImVec2 at, const ImGuiTestFrame::Draw& draw)
    {
        // The position is queued once and stays put, so each later frame counts as resting on the
        // same spot.
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        std::string text;
        // The frames must outlast ImGui's hover delay before a tooltip is drawn; only the text of
        // the final frame is returned.
        for (int i = 0; i < 90; ++i)
            text = ui_.frame(draw);
        return text;
    }

    // Items of the room view, drawn in the test window.
    static ImGuiID viewItem(const char* label) { return ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("T"), label); }
    static ImGuiID slotButton(int slot)
    {
        // Slot buttons have an empty label under an ID scope pushed with the slot number inside
        // the window.
        return ImGuiTestFrame::itemId(ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("T"), slot), "");
    }
    // The player's card on the room page.
    std::string playerCard(uint16_t player)
    {
        // Mirrors the nesting the drawing uses: a "PlayersList" child holds a "ScrollArea" child,
        // and that holds one "##card" child per player.
        std::string list = childName("T", ImGuiTestFrame::windowId("T"), "PlayersList");
        std::string scroll = childName(list, windowId(list), "ScrollArea");
        const PlayerRecord* record = &*app_.lobby.players[player];
        // The card's scope is a hash of the player record's address, seeded with the scroll area's
        // id. This matches pushing the record pointer as an ID, so the lookup only works while
        // that record has not moved.
        ImGuiID cardScope = ImHashData(&record, sizeof record, windowId(scroll));
        return childName(scroll, cardScope, "##card");
    }
    ImGuiID readyBox(uint16_t player) { return ImGuiTestFrame::itemId(windowId(playerCard(player)), "Ready"); }
    static ImGuiID cardItem(int roomIndex, const char* label)
    {
        // Room cards are child windows of "T" whose id is the room index plus one, so room 0 lives
        // in child 1.
        return ImGuiTestFrame::itemId(windowId(childName("T", static_cast<ImGuiID>(roomIndex + 1))), label);
    }

    ImGuiTestFrame ui_;
    // One game definition is registered, under the Glintmarch title, with scores drawn as text.
    FakeAppState app_{{std::make_shared<ScoreTextGame>(glintmarchTitle)}};
    LobbyViewState view_;
    std::vector<UIAction> actions_;
    // Three separate entry points, each wrapped in the test window: the card list with idle
    // players, the details of view_.selectedRoom, and the in-room page.
    ImGuiTestFrame::Draw overview_ = inTestWindow([this] { drawRoomsAndPlayers(view_, app_, actions_); });
    ImGuiTestFrame::Draw details_ =
        inTestWindow([this] { drawRoomDetails(view_, app_, view_.selectedRoom, actions_); });
    ImGuiTestFrame::Draw roomView_ = inTestWindow([this] { drawRoomView(app_, view_, actions_); });
};

TEST(RoomViewAllBitsSetTest, IsTrueForNoFlagsAndFalseForAnyClearFlag)
{
    // With no flags the answer is true, because no flag is clear.
    EXPECT_TRUE(allBitsSet(std::vector<bool>{}));
    EXPECT_FALSE(allBitsSet(std::vector<bool>{true, false}));
}

TEST_F(RoomViewTest, RoomCardShowsTheRoomAndItsMembers)
{
    // The own player is the idle one here, so the card offers Join and the idle list marks
    // "(you)".
    app_.ownPlayer = 2;
    std::vector<std::string> text = lines(overview_);
    EXPECT_THAT(
        text,
        IsSupersetOf({"Game Room 1", "Description: fun %s", "Co-op challenge", "Map: B", "Allowed player counts: 2",
                      "| Me | In lobby |", "| Bo | Ready |", "Slots available: 2", "[ Join this room ]",
                      "Players not in a game", "| Idle (you) |", "[ Create a game room ]"}));
    // With names that fit, hovering the members table shows no tooltip carrying the other member's
    // id bytes in hex.
    EXPECT_THAT(ui_.hover(cardItem(0, "Players"), overview_), Not(HasSubstr("0AFF01")));
}

TEST_F(RoomViewTest, JoinButtonFollowsRoomState)
{
    app_.ownPlayer = 2;
    // The idle own player is marked as a guest, so a room that bars guests hides the join button.
    app_.directory.update({{idleId, "Idle", true}});
    struct Case {
        const char* name;
        std::function<void(RoomRecord&)> change;
        std::vector<std::string> shown;
        bool join;
    };
    // "full": two members fill a maximum of two, leaving 0 slots. "no counts": a minimum of 3
    // above a maximum of 2 lists no counts, yet the room can still be joined.
    const Case cases[] = {
        {"open", [](RoomRecord&) {}, {"Slots available: 2"}, true},
        {"running", [](RoomRecord& r) { r.runningGame = RunningGameState{}; }, {"Game running"}, false},
        {"guests barred",
         [](RoomRecord& r) { r.gameConfig = pairChallengeConfig(false); },
         {"Slots available: 2"},
         false},
        {"full", [](RoomRecord& r) { r.maxPlayers = 2; }, {"Slots available: 0"}, false},
        {"counts",
         [](RoomRecord& r) { r.gameConfig = pairChallengeConfig(true, 2, 4); },
         {"Allowed player counts: 2 3 4"},
         true},
        {"no counts",
         [](RoomRecord& r) { r.gameConfig = pairChallengeConfig(true, 3, 2); },
         {"Allowed player counts:"},
         true},
    };
    for (const Case& c : cases) {
        // Each case changes the room in place; restoring the copy keeps the cases independent and
        // leaves the open room for the click below.
        RoomRecord saved = room();
        c.change(room());
        std::vector<std::string> text = lines(overview_);
        EXPECT_THAT(text, IsSupersetOf(c.shown)) << c.name;
        EXPECT_EQ(ui_.locate(cardItem(0, "Join this room"), overview_).has_value(), c.join) << c.name;
        room() = saved;
    }
    // The room is open again here, so the click joins room 0.
    ASSERT_TRUE(ui_.click(cardItem(0, "Join this room"), overview_));
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_EQ(std::get<JoinRoomAction>(actions_[0]).roomIndex, 0);
    EXPECT_EQ(view_.selectedRoom, std::nullopt);  // a click on an item does not select the card
}

TEST_F(RoomViewTest, CardsFillTheRowsOfTheList)
{
    app_.ownPlayer = 2;
    for (int i = 0; i < 3; ++i)
        app_.lobby.rooms.push_back(room());
    // The first frame lays out the new card windows so that locate finds positions.
    ui_.frame(overview_);
    std::vector<ImVec2> joins;
    for (int i = 0; i < 4; ++i) {
        std::optional<ImVec2> at = ui_.locate(cardItem(i, "Join this room"), overview_);
        ASSERT_TRUE(at) << i;
        joins.push_back(*at);
    }
    // The test window is 1280 pixels wide: three cards to a row.
    EXPECT_EQ(joins[1].y, joins[0].y);
    EXPECT_EQ(joins[2].y, joins[0].y);
    EXPECT_GT(joins[1].x, joins[0].x);
    EXPECT_GT(joins[2].x, joins[1].x);
    EXPECT_EQ(joins[3].x, joins[0].x);
    EXPECT_GT(joins[3].y, joins[0].y);
}

TEST_F(RoomViewTest, PlayerCountsStopAtTheEdgeOfTheCard)
{
    app_.ownPlayer = 2;
    // A range of 1 to 65535 would be far too long to write out. Only the numbers that fit the
    // card's width are drawn, so the first few appear and the top count never does.
    room().gameConfig = pairChallengeConfig(true, 1, 65535);
    std::vector<std::string> text = lines(overview_);
    auto counts = std::find_if(text.begin(), text.end(),
                               [](const std::string& line) { return line.rfind("Allowed player counts:", 0) == 0; });
    ASSERT_NE(counts, text.end());
    EXPECT_THAT(*counts, HasSubstr(" 1 2 3 4 5 "));
    EXPECT_THAT(*counts, Not(HasSubstr("65535")));
}

// No column of the table was narrowed below its content to keep the table within its region
// (less than a pixel is the rounding of the columns' widths).
void expectColumnsShowTheirContent(ImGuiID tableId)
{
    // ContentMaxXUnfrozen is where the column's content ends and WorkMaxX is where the column's
    // space ends; the extra pixel allows for rounding.
    const ImGuiTable* table = ImGui::TableFindByID(tableId);
    ASSERT_NE(table, nullptr);
    for (int c = 0; c < table->ColumnsCount; ++c)
        EXPECT_LT(table->Columns[c].ContentMaxXUnfrozen, table->Columns[c].WorkMaxX + 1.0f) << "column " << c;
}

TEST_F(RoomViewTest, LongNamesAreCutToKeepStatusDescriptionAndTagsInView)
{
    const std::string longName(99, 'W');
    // Names of 99 characters exceed every column, so each name must be cut with "..." and the text
    // to its right must stay visible.
    app_.directory.update(
        {{ownId, longName, false}, {otherId, std::string(99, 'M'), false}, {idleId, longName, false}});
    room().description = "Room by " + longName;
    struct Case {
        const char* name;
        uint16_t ownPlayer;
        std::string ownRow;
        std::string idleRow;
    };
    // Each case sets where "(you)" goes: on the own row in the room's table, or on the idle row in
    // the list of players not in a game.
    const Case cases[] = {
        {"in the room", 0, "... (you) | In lobby |", "W... |"},
        {"in no room", 2, "W... | In lobby |", "... (you) |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app_.ownPlayer = c.ownPlayer;
        // A first frame sizes the windows and tables; the text is read from the second frame.
        ui_.frame(overview_);
        const std::vector<std::string> text = lines(overview_);
        EXPECT_THAT(text, Contains(AllOf(StartsWith("Description: Room by WWW"), EndsWith("W..."))));
        EXPECT_THAT(text, Contains(AllOf(StartsWith("| WWW"), EndsWith(c.ownRow))));
        EXPECT_THAT(text, Contains(AllOf(StartsWith("| MMM"), EndsWith("M... | Ready |"))));
        EXPECT_THAT(text, Contains(AllOf(StartsWith("| WWW"), EndsWith(c.idleRow))));
        // Every case also checks that nothing was drawn past the window's right edge and that no
        // column was squeezed below its content.
        ImGuiTestFrame::expectNothingPastRightEdge("T");
        expectColumnsShowTheirContent(cardItem(0, "Players"));
        expectColumnsShowTheirContent(viewItem("Players not in a game"));
    }
    // The id's first bytes show over a cut name in the members' table, whose middle row is the
    // first member's.
    const ImGuiTable* table = ImGui::TableFindByID(cardItem(0, "Players"));
    ASSERT_NE(table, nullptr);
    // The table has a header, Me and Bo, so its vertical centre falls on Me's row. 20 pixels in
    // from the left edge lands on the cut name.
    EXPECT_THAT(restMouseAt(ImVec2(table->OuterRect.Min.x + 20.0f, table->OuterRect.GetCenter().y), overview_),
                HasSubstr(hexPrefix(ownId, 3)));

    // A card lists a full room's members and scrolls through more.
    for (uint8_t k = 3; k < 6; ++k) {
        const PlayerId id{k, k, k, k, k, k, k, k};
        app_.directory.update({{id, longName, false}});
        app_.lobby.players.push_back(PlayerRecord{id, 0});
        room().members.push_back(k);
    }
    ui_.frame(overview_);
    EXPECT_THAT(lines(overview_), Contains(AllOf(StartsWith("| MMM"), EndsWith("M... | Ready |"))));
    expectColumnsShowTheirContent(cardItem(0, "Players"));
}

TEST_F(RoomViewTest, LongNamesAreCutToKeepTheHostTagAndSlotColourOnThePlayerCards)
{
    app_.directory.update({{ownId, std::string(99, 'W'), false}, {otherId, std::string(99, 'M'), false}});
    ui_.frame(roomView_);
    const std::vector<std::string> text = lines(roomView_);
    // Two spaces separate the cut host name from its tag, and the tag stays whole.
    EXPECT_THAT(text, Contains(AllOf(StartsWith("WWW"), EndsWith("W...  [HOST]"))));
    EXPECT_THAT(text, Contains(AllOf(StartsWith("MMM"), EndsWith("M..."))));
    ImGuiTestFrame::expectNothingPastRightEdge("T");

    // The id's first bytes show over the cut name on the host's card, left of its colour square.
    const ImGuiID cardWindow = windowId(playerCard(0));
    // The colour square's position gives a y coordinate on the host's card row; hovering 20 pixels
    // into the card's work area lands on the cut name, left of the square.
    const std::optional<ImVec2> square = ui_.locate(ImGuiTestFrame::itemId(cardWindow, "##slot_colour"), roomView_);
    ASSERT_TRUE(square);
    EXPECT_THAT(restMouseAt(ImVec2(ImGui::FindWindowByID(cardWindow)->WorkRect.Min.x + 20.0f, square->y), roomView_),
                HasSubstr(hexPrefix(ownId, 3)));
}

TEST_F(RoomViewTest, CreateRoomButtonOpensTheDialogPage)
{
    // An item in a window that has no layout yet cannot be clicked, so one frame is drawn first.
    ui_.frame(overview_);  // a new window is laid out in its first frame
    ASSERT_TRUE(ui_.click(viewItem("Create a game room"), overview_));
    // Page 1 of the lobby view is the create-room dialog; the button only switches to it and emits
    // no action.
    EXPECT_EQ(view_.lobbyPage, 1);
}

TEST_F(RoomViewTest, DetailsOfAnotherRoomOfferAMove)
{
    app_.ownPlayer = 2;
    view_.selectedRoom = std::nullopt;
    EXPECT_THAT(lines(details_), Contains("Select a room to show here"));
    // An index past the end of the rooms list is handled like no selection, not read out of range.
    view_.selectedRoom = 7;  // past the end of the server's list
    EXPECT_THAT(lines(details_), Contains("Select a room to show here"));
    view_.selectedRoom = 0;
    room().allowRepeatedPlayerIds = true;
    room().gameConfig = pairChallengeConfig(false);
    EXPECT_THAT(lines(details_),
                IsSupersetOf({"Room description: fun %s", "Repeated player ids are allowed.",
                              "Challenge description: Pair on B", "Private game (guests not allowed)"}));
    ASSERT_TRUE(ui_.click(viewItem("Move here"), details_));
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_EQ(std::get<JoinRoomAction>(actions_[0]).roomIndex, 0);

    // Once the own player is a member of the shown room, "Move here" disappears.
    app_.ownPlayer = 0;
    EXPECT_FALSE(ui_.locate(viewItem("Move here"), details_).has_value());
}

TEST_F(RoomViewTest, RoomViewSlotReadyLeaveAndStart)
{
    // Player 0 shows as host with its box unticked; player 1's box is ticked. Because the own
    // request is -1, the slot row reads "Auto".
    std::vector<std::string> text = lines(roomView_);
    EXPECT_THAT(text,
                IsSupersetOf(
                    {"Me  [HOST]", "Bo", "[ ] Ready", "[x] Ready", "Slot:  [ Auto ]", "Please click in, when ready."}));

    // Own request is automatic: "Auto" appends nothing, a colour moves there.
    ASSERT_TRUE(ui_.click(viewItem("Auto"), roomView_));
    // The room data is not changed by a click, so setting requestedSlot[0] to 3 by hand makes the
    // second click on slot 3 a repeat, and that repeat must emit nothing.
    ASSERT_TRUE(ui_.click(slotButton(3), roomView_));
    room().requestedSlot[0] = 3;
    ASSERT_TRUE(ui_.click(slotButton(3), roomView_));
    ASSERT_TRUE(ui_.click(viewItem("Auto"), roomView_));
    // Only the own ready box reacts.
    ASSERT_TRUE(ui_.click(readyBox(1), roomView_));
    ASSERT_TRUE(ui_.click(readyBox(0), roomView_));
    ASSERT_TRUE(ui_.click(viewItem("LEAVE ROOM"), roomView_));
    // Not everyone is ready: "START GAME" is disabled with its reason.
    ASSERT_TRUE(ui_.click(viewItem("START GAME"), roomView_));
    EXPECT_THAT(ui_.hover(viewItem("START GAME"), roomView_), HasSubstr("All players must be ready"));

    // The expected four actions: move to 3, move to automatic (-1), set ready, and leave. The
    // repeated slot click, the click on the other ready box and the disabled start add nothing.
    ASSERT_EQ(actions_.size(), 4u);
    EXPECT_EQ(std::get<MoveToSlotAction>(actions_[0]).slot, 3);
    EXPECT_EQ(std::get<MoveToSlotAction>(actions_[1]).slot, -1);
    EXPECT_TRUE(std::get<SetReadyAction>(actions_[2]).ready);
    EXPECT_TRUE(std::holds_alternative<LeaveRoomAction>(actions_[3]));

    // With both members ready the hint goes away and the host's start emits StartGameAction.
    room().ready = {true, true};
    actions_.clear();
    EXPECT_THAT(lines(roomView_), Not(Contains("Please click in, when ready.")));
    ASSERT_TRUE(ui_.click(viewItem("START GAME"), roomView_));
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<StartGameAction>(actions_[0]));

    app_.ownPlayer = 1;  // not the host
    EXPECT_FALSE(ui_.locate(viewItem("START GAME"), roomView_).has_value());
}

TEST_F(RoomViewTest, ShortMemberListsFromTheServerReadAsNotReady)
{
    // The ready list is shorter than the member list and the slot lists are empty. The member with
    // no entry counts as not ready, so start is still shown to the host but does nothing when
    // clicked.
    room().ready = {true};
    room().requestedSlot.clear();
    room().assignedSlot.clear();
    EXPECT_TRUE(ui_.locate(viewItem("START GAME"), roomView_).has_value());
    ASSERT_TRUE(ui_.click(viewItem("START GAME"), roomView_));
    EXPECT_TRUE(actions_.empty());
}

}  // namespace
