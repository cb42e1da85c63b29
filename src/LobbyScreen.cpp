/*
 * Draws the desktop lobby once per frame. drawLobby picks the page from the player's room
 * membership and the remembered page, then draws the multiplayer tabs, the create-room dialog or
 * the joined room's view beside its details, and finally the error toast. User choices are
 * reported by appending UIAction values to actions for the caller to carry out. LobbyViewState
 * carries selections between frames; for example, picking a result sets showResultsRequested so
 * that the next frame brings the results tab to the front.
 */
#include "LobbyScreen.h"

#include <optional>

#include <imgui.h>

#include "Clock.h"
#include "CreateRoomDialog.h"
#include "Fonts.h"
#include "GameRegistry.h"
#include "GameResults.h"
#include "HighScoreScreens.h"
#include "HighScoreStore.h"
#include "IAppState.h"
#include "IGame.h"
#include "ImGuiHelpers.h"
#include "LobbyState.h"
#include "Palette.h"
#include "PlayerDirectory.h"
#include "RatingTable.h"
#include "RoomView.h"
#include "SplitLayout.h"

namespace {

// This is ten seconds in system ticks; the toast disappears once the newest error is older than
// this.
constexpr int64_t toastTicks = 10 * systemTicksPerSecond;
constexpr std::size_t rankingLength = 50;

// Titles follow lobbyPage values 0, 1 and 2, and any other value gives an empty title.
const char* pageTitle(int page)
{
    switch (page) {
    case 0:
        return "Multiplayer";
    case 1:
        return "Create Room";
    case 2:
        return "Game Room";
    default:
        return "";
    }
}

void selectResult(LobbyViewState& view, std::optional<uint16_t> gameRecordId)
{
    // An absent id, meaning nothing was picked this frame, leaves both the current selection and
    // the tab request untouched.
    if (gameRecordId) {
        view.selectedResult = gameRecordId;
        view.showResultsRequested = true;
    }
}

// The tab bar and its labels are drawn in the small font, so that all eight labels fit a
// 1280-pixel window whole; the tabs' contents use the default font. In a narrower window the
// labels stay whole and the bar scrolls.
bool beginTabBar(const Fonts& fonts)
{
    pushFont(fonts, smallFontEntry);
    FontGuard font;
    return ImGui::BeginTabBar("MultiplayerTabs", ImGuiTabBarFlags_FittingPolicyScroll);
}

bool beginTab(const Fonts& fonts, const char* label, ImGuiTabItemFlags flags = ImGuiTabItemFlags_None)
{
    pushFont(fonts, smallFontEntry);
    FontGuard font;
    return ImGui::BeginTabItem(label, nullptr, flags);
}

void drawMultiplayerTabs(const Fonts& fonts, LobbyViewState& view, IAppState& app, std::vector<UIAction>& actions)
{
    // EndTabBar may only follow a BeginTabBar that returned true, hence the early return.
    if (!beginTabBar(fonts))
        return;
    if (beginTab(fonts, "Rooms and players")) {
        drawSplitLayout(
            "ServerOverview", [&] { drawRoomsAndPlayers(view, app, actions); }, "GameRoomDetails",
            [&] { drawRoomDetails(view, app, view.selectedRoom, actions); });
        ImGui::EndTabItem();
    }
    // SetSelected is passed only while a request is pending. Clearing the flag once the tab is
    // drawn lets the user switch to other tabs afterwards.
    ImGuiTabItemFlags resultsFlags = view.showResultsRequested ? ImGuiTabItemFlags_SetSelected : ImGuiTabItemFlags_None;
    if (beginTab(fonts, "Game results", resultsFlags)) {
        view.showResultsRequested = false;
        drawGameResultsTab(fonts, view, app, actions);
        ImGui::EndTabItem();
    }
    if (beginTab(fonts, "High scores")) {
        ImGui::Spacing();
        const HighScoreStore& store = app.glintmarchHighScores();
        // The lookup result is dereferenced without a check, so the store's game name must be
        // registered in the game registry.
        const IGame& game = *app.games().lookup(store.name());
        selectResult(view,
                     drawChallengeList(app, store, view.highScoreList, game.coopChallenges(), app.knownPlayers()));
        ImGui::EndTabItem();
    }
    if (beginTab(fonts, "Snarvels high scores")) {
        ImGui::Spacing();
        selectResult(view, drawSinglePlayerList(app, app.snarvelsHighScores(), app.knownPlayers()));
        ImGui::EndTabItem();
    }
    // The ranking tabs differ only in label and table, so they are drawn from one list, each
    // showing at most the top rankingLength (50) entries.
    const std::pair<const char*, const RatingTable*> rankings[] = {
        {"Glintmarch rankings", &app.glintmarchRatings()},
        {"Skyvanes rankings", &app.skyvanesRatings()},
        {"Snarvels rankings", &app.snarvelsRatings()},
    };
    for (const auto& [label, table] : rankings) {
        if (beginTab(fonts, label)) {
            drawRankingsTable(app, table->ranking(rankingLength));
            ImGui::EndTabItem();
        }
    }
    if (beginTab(fonts, "Name change")) {
        ImGui::Spacing();
        drawNameChange(app, view, actions);
        ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
}

void drawMultiplayerPage(const Fonts& fonts, LobbyViewState& view, IAppState& app, std::vector<UIAction>& actions)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    ImVec2 available = ImGui::GetContentRegionAvail();
    // This leaves one framed row plus spacing below the child for the Disconnect button, so the
    // button stays in view.
    float height = available.y - (ImGui::GetFrameHeightWithSpacing() + style.ItemSpacing.y);
    if (ImGui::BeginChild("MultiplayerContent", ImVec2(available.x, height)))
        drawMultiplayerTabs(fonts, view, app, actions);
    // EndChild is called whatever BeginChild returned, as ImGui requires.
    ImGui::EndChild();
    if (ImGui::Button("Disconnect from server"))
        actions.push_back(DisconnectAction{});
}

}  // namespace

void drawLobby(const Fonts& fonts, LobbyViewState& view, IAppState& app, IClock& clock, std::vector<UIAction>& actions)
{
    const std::optional<PlayerRecord>& own = app.lobbyState().player(app.ownPlayerId());
    // A room field below -1 from the server names no room either.
    const std::optional<uint16_t> ownRoom =
        own && own->room >= 0 ? std::optional<uint16_t>(static_cast<uint16_t>(own->room)) : std::nullopt;
    // Being in a room forces the Game Room page. Once the room is gone, page 2 falls back to the
    // Multiplayer page, while page 1 stays as the user chose.
    if (ownRoom)
        view.lobbyPage = 2;
    else if (view.lobbyPage == 2)
        view.lobbyPage = 0;

    {
        // The braces end the page guard before the toast is drawn, so the toast is begun as a
        // window of its own.
        WindowEndGuard page = beginPage(fonts, pageTitle(view.lobbyPage));
        if (page.isOpen()) {
            if (view.lobbyPage == 0) {
                drawMultiplayerPage(fonts, view, app, actions);
            } else if (view.lobbyPage == 1) {
                drawCreateRoom(view, app, actions);
            } else if (view.lobbyPage == 2) {
                drawSplitLayout(
                    "GameLobby", [&] { drawRoomView(app, view, actions); }, "GameRoomDetails",
                    [&] { drawRoomDetails(view, app, ownRoom, actions); });
            }
        }
    }
    drawErrorToast(app.serverLog(), clock.systemTicks());
}

void drawErrorToast(const std::deque<ServerErrorEntry>& serverLog, int64_t now)
{
    if (serverLog.empty())
        return;
    const ServerErrorEntry& newest = serverLog.back();
    // For example, an error stamped at t still shows at now = t + 10 s, since the difference
    // equals toastTicks, but one tick later it does not. An entry already marked shown is skipped.
    if (newest.shown || now - newest.time > toastTicks)
        return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pivot (0.5, 1) places the window's bottom centre on the display's bottom centre.
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y), ImGuiCond_Always, /*pivot=*/ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowSize(autoSize, ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoNavFocus;
    // A long text wraps within the display rather than running past its edges.
    if (ImGui::Begin("##ErrorToast", nullptr, flags))
        centredWrappedLines("Server Error: " + newest.text, palette::red, displayLineRoom());
    // End pairs with Begin even when Begin returned false.
    ImGui::End();
}

void drawNameChange(IAppState& app, LobbyViewState& view, std::vector<UIAction>& actions)
{
    ImGui::Spacing();
    const float indent = ImGui::GetStyle().IndentSpacing;
    ImGui::Indent(indent);
    ImGui::TextColored(palette::orange, "Current name:");
    ImGui::SameLine();
    const std::optional<PlayerRecord>& own = app.lobbyState().player(app.ownPlayerId());
    // Without an own record, for example before the lobby state lists this player, an empty name
    // is shown.
    ellipsizedText(own ? std::string_view(app.knownPlayers().name(own->id)) : std::string_view());
    ImGui::Spacing();
    bool entered =
        ImGui::InputText("New name", view.newName, sizeof view.newName, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::Spacing();
    // An empty buffer disables the button, and the check below also rejects Enter on an empty
    // field, which the disabled button cannot prevent.
    bool empty = view.newName[0] == '\0';
    bool pressed = false;
    {
        DisabledWithTooltip disabled(empty, "Please enter a new name");
        pressed = ImGui::Button("Change Name");
    }
    if ((pressed || entered) && !empty) {
        actions.push_back(ChangeNameAction{std::string(view.newName)});
        // Clearing the buffer after queueing the action keeps the same name from being sent again
        // on the next Enter.
        view.newName[0] = '\0';
    }
    ImGui::Unindent(indent);
}
