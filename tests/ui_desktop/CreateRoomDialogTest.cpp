/*
 * Tests the create-room dialog, drawn inside a test window named "T". The fixture logs one player
 * into the lobby and offers two games: glintmarch, and a snarvels game with no co-op challenges.
 * `created` clicks "Create room", expects exactly one `CreateRoomAction` carrying the room
 * description, and decodes its encoded game config for the tests to inspect. Each test changes
 * `view_` or `app_` before drawing, to choose a game, a game type or the player's flags.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CreateRoomDialog.h"
#include "FakeAppState.h"
#include "GameConfig.h"
#include "GameTitles.h"
#include "ImGuiTestFrame.h"
#include "LobbyScreen.h"
#include "LobbyTestWindow.h"
#include "ScriptedRunningGame.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

namespace {

// The same eight-byte id ties the directory entry to the lobby's only player.
const PlayerId ownId{1, 2, 3, 4, 5, 6, 7, 8};

// A game without co-op challenges.
class NoChallengeGame : public ScoreTextGame {
public:
    // Emptying the inherited `coopChallenges_` list makes choosing co-op show a notice instead of
    // creating a room.
    NoChallengeGame() : ScoreTextGame(snarvelsTitle) { coopChallenges_.clear(); }
};

class CreateRoomDialogTest : public ::testing::Test {
protected:
    CreateRoomDialogTest()
    {
        app_.appMode = Lobby;
        app_.loggedIn = true;
        app_.directory.update({{ownId, "Me", false}});
        app_.lobby.players = {PlayerRecord{ownId, -1}};
        // Starting on page 1 lets the tests see Cancel move it to 0 while Create leaves it
        // unchanged.
        view_.lobbyPage = 1;
        // `snprintf` is bounded by the buffer's size and always writes a terminator.
        std::snprintf(view_.description, sizeof view_.description, "my room");
    }

    // Item ids are hashed under window "T", matching the window that `inTestWindow` opens.
    static ImGuiID item(const char* label) { return ImGuiTestFrame::itemId(ImGuiTestFrame::windowId("T"), label); }

    GameConfig created()
    {
        ui_.frame(dialog_);
        EXPECT_TRUE(ui_.click(item("Create room"), dialog_));
        EXPECT_EQ(actions_.size(), 1u);
        const CreateRoomAction& action = std::get<CreateRoomAction>(actions_.at(0));
        EXPECT_EQ(action.description, "my room");
        GameConfig config;
        EXPECT_TRUE(decodeGameConfig(action.gameConfig, config));
        return config;
    }

    std::shared_ptr<IGame> glintmarch_ = std::make_shared<ScoreTextGame>(glintmarchTitle);
    ImGuiTestFrame ui_{ImVec2(1280.0f, 1000.0f)};  // room for the ranked match's teams above the buttons
    FakeAppState app_{{glintmarch_, std::make_shared<NoChallengeGame>()}};
    LobbyViewState view_;
    std::vector<UIAction> actions_;
    ImGuiTestFrame::Draw dialog_ = inTestWindow([this] { drawCreateRoom(view_, app_, actions_); });
};

TEST_F(CreateRoomDialogTest, FriendlyRoomPlaysTheEditedSettingsUpToTheMapsPlayers)
{
    view_.delayFrames = 20;
    GameConfig config = created();
    GameSettings defaults = glintmarch_->makeDefaultSettings();
    GameConfig expected{glintmarchTitle,
                        gameTypeFromSettings(defaults),
                        20,
                        1,
                        static_cast<uint16_t>(glintmarch_->maxPlayers(defaults)),
                        true};
    // The two configs are compared through their encoded forms, so every encoded field must match
    // without needing `GameConfig` equality.
    EXPECT_EQ(encodeGameConfig(config), encodeGameConfig(expected));
    EXPECT_EQ(view_.lobbyPage, 1);  // the page stays until the server puts the player in the room
}

TEST_F(CreateRoomDialogTest, ChallengeAndRankedRoomsPlayTheirOwnCounts)
{
    struct Case {
        int choice;
        // `kept` points at the `LobbyViewState` field holding the chosen challenge or ranked
        // match, so each case can set its own field.
        uint32_t LobbyViewState::*kept;
        std::size_t type;
        uint16_t players;
    };
    for (Case c : {Case{1, &LobbyViewState::glintmarchChallenge, coopChallengeType, 2},
                   Case{2, &LobbyViewState::glintmarchRankedMatch, rankedMatchType, 3}}) {
        actions_.clear();
        view_.gameTypeChoice = c.choice;
        // Choice 1 selects challenge 1 and choice 2 selects ranked match 0. Each must give equal
        // minimum and maximum player counts: 2 and 3.
        view_.*c.kept = c.choice == 1 ? 1 : 0;
        GameConfig config = created();
        EXPECT_EQ(config.type.index(), c.type);
        EXPECT_EQ(config.minPlayers, c.players);
        EXPECT_EQ(config.maxPlayers, c.players);
    }
}

TEST_F(CreateRoomDialogTest, GameWithoutChallengesOffersNoCoopRoom)
{
    view_.gameName = snarvelsTitle;
    view_.gameTypeChoice = 1;
    EXPECT_THAT(ImGuiTestFrame::lines(ui_.frame(dialog_)), Contains("No co-op challenges available for this game."));
    // The click on "Create room" produces no action; Cancel returns the lobby to page 0.
    ASSERT_TRUE(ui_.click(item("Create room"), dialog_));
    EXPECT_TRUE(actions_.empty());
    ASSERT_TRUE(ui_.click(item("Cancel"), dialog_));
    EXPECT_EQ(view_.lobbyPage, 0);
}

TEST_F(CreateRoomDialogTest, GuestCreatesRoomsOpenToGuests)
{
    // The directory entry's flag is now set, and the dialog hides the guest checkbox; the created
    // room allows guests even though `allowGuests` was cleared.
    app_.directory.update({{ownId, "Me", true}});
    view_.allowGuests = false;
    EXPECT_THAT(ImGuiTestFrame::lines(ui_.frame(dialog_)), Not(Contains("[ ] Allow guests")));
    EXPECT_TRUE(created().allowGuests);
}

TEST_F(CreateRoomDialogTest, TheDelayTooltipWrapsWithinANarrowDisplay)
{
    // A second frame at 1024 × 600 hovers the same dialog; the first tooltip window must then lie
    // wholly on that display.
    ImGuiTestFrame narrow{ImVec2(1024.0f, 600.0f)};
    EXPECT_THAT(narrow.hover(item("Delay frames"), dialog_),
                HasSubstr("Set higher if you have a bad connection to the server."));
    ImGuiTestFrame::expectWholeOnDisplay("##Tooltip_00");
}

}  // namespace
