/*
 * Draws the phone-style interface with Dear ImGui. MobileUI::draw chooses by the app's mode
 * between asking to connect, the lobby window and the in-game overlays. In the lobby, Impl keeps
 * the chosen page and the create-room choices between frames. drawLobbyWindow shows the own room
 * whenever the lobby state lists the own player as one of its members, and otherwise the chosen
 * page. Pages never act on their own: buttons either change the page field or push UIActions into
 * the caller's vector for the caller to carry out.
 */
#include "MobileUI.h"

#include <climits>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <imgui.h>

#include "Fonts.h"
#include "GameConfig.h"
#include "GameOverlays.h"
#include "GameRegistry.h"
#include "GameTitles.h"
#include "HighScoreStore.h"
#include "IAppState.h"
#include "IGame.h"
#include "ImGuiGuards.h"
#include "ImGuiHelpers.h"
#include "LobbyMessages.h"
#include "LobbyState.h"
#include "LobbyViewState.h"
#include "Palette.h"
#include "PlayerDirectory.h"

namespace {

// Values held in Impl::page; any value the switch in drawLobbyWindow does not match draws the main
// menu.
constexpr int mainMenuPage = 0;
constexpr int gameRoomsPage = 1;
constexpr int createGamePage = 2;
constexpr int highScoresPage = 3;
constexpr int rankingsPage = 4;
constexpr int accountPage = 5;

constexpr float buttonHeight = 50.0f;
constexpr float buttonMargin = 20.0f;  // the full-width buttons leave this much of the page's width
// A new room's delay starts at 20 frames, and the slider keeps it within 15 to 50.
constexpr uint8_t initialDelayFrames = 20;
constexpr uint8_t minDelayFrames = 15;
constexpr uint8_t maxDelayFrames = 50;
// These two enlarge the delay slider's grab and frame; they are pushed just before it is drawn and
// popped right after.
constexpr float delaySliderGrab = 40.0f;
constexpr ImVec2 delaySliderPadding(10.0f, 20.0f);
constexpr float cardRounding = 12.0f;
constexpr float ownCardBorderSize = 2.0f;
// The count passed to the rating table's ranking() for the rankings page.
constexpr std::size_t shownRankings = 10;
constexpr const char* hostLabel = "Host: ";

constexpr ImGuiTableFlags tableFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit;

// The font is pushed before the FontGuard is made, so the guard's lifetime covers the centred
// title.
void drawTitle(const Fonts& fonts, const char* title)
{
    pushFont(fonts, titleFontEntry);
    FontGuard font;
    centredTextColored(std::string(title), palette::white);
}

void spacedSeparator()
{
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
}

// The title every page but the game room starts with.
void drawPageTitle(const Fonts& fonts, const char* title)
{
    drawTitle(fonts, title);
    spacedSeparator();
}

// Every full-width button is 50 high; callers pass the content width less buttonMargin.
bool wideButton(const char* label, float width)
{
    return centredButton(label, ImVec2(width, buttonHeight));
}

// Points into the lobby state's record, so it holds only while that record is unchanged; callers
// use it within one draw. nullptr when the lobby state has no record for the own id.
const PlayerId* ownId(IAppState& app)
{
    const std::optional<PlayerRecord>& own = app.lobbyState().player(app.ownPlayerId());
    return own ? &own->id : nullptr;
}

// The directory's own copy, so that drawing a long name never copies it whole.
std::string_view ownName(IAppState& app)
{
    const PlayerId* id = ownId(app);
    return id ? std::string_view(app.knownPlayers().name(*id)) : std::string_view();
}

// False when there is no own record.
bool ownIsGuest(IAppState& app)
{
    const PlayerId* id = ownId(app);
    return id && app.knownPlayers().isGuest(*id);
}

// An empty view when the lobby state has no record in that slot.
std::string_view playerName(IAppState& app, uint16_t player)
{
    const std::optional<PlayerRecord>& record = app.lobbyState().player(player);
    return record ? std::string_view(app.knownPlayers().name(record->id)) : std::string_view();
}

// The room the player's record names, when that slot holds one.
const RoomRecord* roomOf(const LobbyState& lobby, const PlayerRecord& record)
{
    // A negative room index means the player is in no room.
    if (record.room < 0)
        return nullptr;
    const std::optional<RoomRecord>& room = lobby.room(static_cast<uint16_t>(record.room));
    return room ? &*room : nullptr;
}

// The own room, only when the server's lists agree that the own player is one of its members.
const RoomRecord* ownRoom(IAppState& app)
{
    const LobbyState& lobby = app.lobbyState();
    const uint16_t ownPlayer = app.ownPlayerId();
    const std::optional<PlayerRecord>& own = lobby.player(ownPlayer);
    const RoomRecord* room = own ? roomOf(lobby, *own) : nullptr;
    // memberIndex gives an index at or past members.size() when the player is not listed, so the
    // room is returned only when the own player is both named by its record and listed by the
    // room.
    return room && room->memberIndex(ownPlayer) < room->members.size() ? room : nullptr;
}

// Toward zero; a rating beyond the int range shows the nearest int.
int truncatedRating(double rating)
{
    // Clamping before the cast keeps out-of-range values from an undefined float-to-int
    // conversion. For example, 1e12 gives INT_MAX, -3.7 gives -3 and NaN gives 0.
    if (std::isnan(rating))
        return 0;
    if (rating >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rating <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rating);
}

}  // namespace

// State that must outlive a single frame, since ImGui redraws every page from scratch each frame.
struct MobileUI::Impl {
    std::shared_ptr<Fonts> fonts;
    LobbyViewState lobby;  // only its new-name text is used
    int page = mainMenuPage;
    // These persist across visits to the create page, so a cancelled form keeps its values the
    // next time it is opened.
    uint8_t createDelayFrames = initialDelayFrames;
    bool createAllowGuests = true;

    void drawLobbyWindow(IAppState& app, std::vector<UIAction>& actions);
    void drawMainMenu(float width);
    void drawHighScores(IAppState& app, float width);
    void drawRankings(IAppState& app, float width);
    void drawAccount(IAppState& app, float width, std::vector<UIAction>& actions);
    void drawGameRooms(IAppState& app, float width, std::vector<UIAction>& actions);
    void drawCreateGame(IAppState& app, float width, std::vector<UIAction>& actions);
    void drawGameRoom(IAppState& app, const RoomRecord& room, float width, std::vector<UIAction>& actions);
    void drawMainMenuButton(float width);
};

MobileUI::MobileUI(std::shared_ptr<Fonts> fonts) : impl_(std::make_unique<Impl>())
{
    impl_->fonts = std::move(fonts);
}

MobileUI::~MobileUI() = default;

// In Offline mode a ConnectAction is pushed on every frame in that mode, and the call throws when
// no credentials file exists. Lobby and Room draw the lobby window. Any other mode is a game,
// either server-run or local.
void MobileUI::draw(IAppState& app, SDL_Texture*, std::vector<UIAction>& actions)
{
    const AppMode mode = app.mode();
    if (mode == Offline) {
        // The main loop acts on it only while no lobby session exists.
        if (!app.credentialsFileExists())
            throw std::runtime_error("Mobile UI on desktop requires credentials to be set up in advance");
        actions.push_back(ConnectAction{});
    } else if (mode == Lobby || mode == Room) {
        impl_->drawLobbyWindow(app, actions);
    } else if (app.isServerGameRunning()) {
        drawGameOverlays(*impl_->fonts, app.runningGame(), app.gameTeams(), app.localPlayerIndex(),
                         app.disconnectedPlayers(), app.stalledFrames(), actions, /*mobile=*/true);
    } else {
        drawLocalGameOverlays(*impl_->fonts, app.runningGame(), app.gameTeams(), app.localPlayerIndex(), actions,
                              /*mobile=*/true);
    }
}

void MobileUI::Impl::drawLobbyWindow(IAppState& app, std::vector<UIAction>& actions)
{
    placePageWindow();
    // ImGui needs End after every Begin, even when Begin returns false, so End is called here
    // before returning.
    if (!ImGui::Begin("##MobileLobby", nullptr, pageWindowFlags)) {
        ImGui::End();
        return;
    }
    // From here on the guard owes the End, so the early return after drawGameRoom needs no End of
    // its own.
    WindowEndGuard window(/*begun=*/true, /*endOwed=*/true);
    // For example, 400 pixels of content width give buttons 380 wide.
    const float width = ImGui::GetContentRegionAvail().x - buttonMargin;
    // A room that does not list the own player is no room to show: the chosen page stays.
    if (const RoomRecord* room = ownRoom(app)) {
        drawGameRoom(app, *room, width, actions);
        return;
    }
    switch (page) {
    case gameRoomsPage:
        drawGameRooms(app, width, actions);
        break;
    case createGamePage:
        drawCreateGame(app, width, actions);
        break;
    case highScoresPage:
        drawHighScores(app, width);
        break;
    case rankingsPage:
        drawRankings(app, width);
        break;
    case accountPage:
        drawAccount(app, width, actions);
        break;
    default:
        drawMainMenu(width);
        break;
    }
}

void MobileUI::Impl::drawMainMenuButton(float width)
{
    // Only moves the page; no action is sent.
    if (wideButton("Main menu", width))
        page = mainMenuPage;
}

void MobileUI::Impl::drawMainMenu(float width)
{
    drawTitle(*fonts, "Brassvale");
    spacedSeparator();
    // The version shown is the lobby client's protocol version, formatted by versionString.
    centredTextColored("Version %s", palette::orange, versionString(lobbyClientVersion).c_str());
    spacedSeparator();
    if (wideButton("Game rooms", width))
        page = gameRoomsPage;
    spacedSeparator();
    if (wideButton("High scores", width))
        page = highScoresPage;
    if (wideButton("Rankings", width))
        page = rankingsPage;
    spacedSeparator();
    if (wideButton("Account", width))
        page = accountPage;
}

void MobileUI::Impl::drawHighScores(IAppState& app, float width)
{
    drawPageTitle(*fonts, "High Scores");
    app.snarvelsHighScores().drawTable(*fonts, app, app.knownPlayers());
    spacedSeparator();
    drawMainMenuButton(width);
}

void MobileUI::Impl::drawRankings(IAppState& app, float width)
{
    drawPageTitle(*fonts, "Rankings");
    drawMobileRankings(*fonts, app, app.snarvelsRatings().ranking(shownRankings));
    spacedSeparator();
    drawMainMenuButton(width);
}

// Renames the own player and logs out; the typed name lives in lobby.newName, which persists
// between frames.
void MobileUI::Impl::drawAccount(IAppState& app, float width, std::vector<UIAction>& actions)
{
    drawPageTitle(*fonts, "Account");
    ImGui::TextUnformatted("Current name:");
    ellipsizedText(ownName(app), palette::orange);
    ImGui::Spacing();
    ImGui::Spacing();

    ImGui::TextUnformatted("New name:");
    centreNextItem(width);
    ImGui::SetNextItemWidth(width);
    // With EnterReturnsTrue, entered is true only on the frame Enter is pressed. newName is a
    // fixed char array, so sizeof gives its full capacity.
    const bool entered =
        ImGui::InputText("##new_name", lobby.newName, sizeof lobby.newName, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::Spacing();
    ImGui::Spacing();
    // An empty field both disables the button and makes Enter do nothing, through the check below.
    const bool empty = lobby.newName[0] == '\0';
    bool pressed = false;
    {
        DisabledWithTooltip disabled(empty, nullptr);
        pressed = wideButton("Change Name", width);
    }
    if ((pressed || entered) && !empty) {
        actions.push_back(ChangeNameAction{std::string(lobby.newName)});
        // Writing a terminator at the first byte empties the field once the rename has been sent.
        lobby.newName[0] = '\0';
    }

    spacedSeparator();
    // The credentials are cleared before the disconnect is requested, in that order, and the page
    // is reset so the next connection opens on the main menu.
    if (wideButton("Log out", width)) {
        actions.push_back(ClearCredentialsAction{});
        actions.push_back(DisconnectAction{});
        page = mainMenuPage;
    }
    spacedSeparator();
    drawMainMenuButton(width);
}

// Lists only rooms that the phone interface could have made: Snarvels, friendly type, default
// settings, and closed to guests only when the own player is not a guest.
void MobileUI::Impl::drawGameRooms(IAppState& app, float width, std::vector<UIAction>& actions)
{
    drawPageTitle(*fonts, "Game Rooms");
    const LobbyState& lobby = app.lobbyState();
    const bool guest = ownIsGuest(app);
    // The default settings are looked up lazily, at most once per frame, and only when a room gets
    // past the first filter.
    std::optional<GameSettings> defaults;
    bool listed = false;
    // Rooms are joined by a 16-bit index.
    for (std::size_t r = 0; r < lobby.roomCount() && r <= UINT16_MAX; ++r) {
        const std::optional<RoomRecord>& room = lobby.room(static_cast<uint16_t>(r));
        if (!room)
            continue;
        // A configuration that does not decode in full is judged on what was decoded.
        GameConfig config;
        decodeGameConfig(room->gameConfig, config);
        if (config.gameName != snarvelsTitle || (!config.allowGuests && guest) || config.type.index() != friendlyType)
            continue;
        if (!defaults)
            defaults = app.games().lookup(snarvelsTitle)->makeDefaultSettings();
        if (!settingsEqual(std::get<friendlyType>(config.type), *defaults))
            continue;

        listed = true;
        // The host is the first member; a room with no members shows an empty host name.
        const std::string_view host =
            room->members.empty() ? std::string_view() : playerName(app, room->members.front());
        // The name is ellipsized to the width left after the "Host: " label.
        ImGui::Text("%s%s", hostLabel,
                    ellipsized(host, ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize(hostLabel).x).c_str());
        ImGui::Text("%d/%d players", static_cast<int>(room->members.size()), static_cast<int>(room->maxPlayers));
        if (room->runningGame)
            ImGui::TextColored(palette::red, "in progress");
        {
            DisabledWithTooltip disabled(!room->canJoin(), nullptr);
            // The text after ### is only the id, so every button reads "Join" while each room's
            // button keeps its own id, taken from its index.
            const std::string label = "Join###join_" + std::to_string(r);
            if (ImGui::Button(label.c_str()))
                actions.push_back(JoinRoomAction{static_cast<uint16_t>(r)});
        }
        ImGui::Spacing();
    }
    // Also shown when rooms exist but every one of them was filtered out.
    if (!listed) {
        ImGui::Spacing();
        centredTextColored("No rooms available", palette::grey);
        ImGui::Spacing();
    }
    ImGui::Separator();
    ImGui::Spacing();
    if (wideButton("Create game", width))
        page = createGamePage;
    spacedSeparator();
    drawMainMenuButton(width);
}

void MobileUI::Impl::drawCreateGame(IAppState& app, float width, std::vector<UIAction>& actions)
{
    drawPageTitle(*fonts, "Create Game");
    ImGui::TextUnformatted("Delay frames:");
    ImGui::Spacing();
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, delaySliderGrab);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, delaySliderPadding);
    centreNextItem(width);
    ImGui::SetNextItemWidth(width);
    // AlwaysClamp also keeps values typed into the slider within 15 to 50.
    ImGui::SliderScalar("##delay_frames", ImGuiDataType_U8, &createDelayFrames, &minDelayFrames, &maxDelayFrames, "%d",
                        ImGuiSliderFlags_AlwaysClamp);
    ImGui::PopStyleVar(/*count=*/2);
    ImGui::Spacing();
    ImGui::Spacing();

    // A guest's room always admits guests, matching the filter in drawGameRooms that hides rooms
    // closed to guests from a guest.
    if (ownIsGuest(app)) {
        createAllowGuests = true;
    } else {
        ImGui::Checkbox("Allow guests", &createAllowGuests);
        ImGui::Spacing();
        ImGui::Spacing();
    }

    // The room uses the game's default settings and accepts from 1 player up to the game's maximum
    // for those settings. With an empty own name the room is named "Room by ".
    if (wideButton("Create", width)) {
        const IGame& game = *app.games().lookup(snarvelsTitle);
        const GameSettings settings = game.makeDefaultSettings();
        GameConfig config;
        config.gameName = snarvelsTitle;
        config.type = gameTypeFromSettings(settings);
        config.delayFrames = createDelayFrames;
        config.minPlayers = 1;
        config.maxPlayers = static_cast<uint16_t>(game.maxPlayers(settings));
        config.allowGuests = createAllowGuests;
        actions.push_back(CreateRoomAction{"Room by " + std::string(ownName(app)), encodeGameConfig(config)});
        // Once the server lists the own player in the new room, drawLobbyWindow shows that room
        // instead of this page.
        page = gameRoomsPage;
    }
    ImGui::Spacing();
    if (wideButton("Cancel", width))
        page = gameRoomsPage;
}

// Members with no player record are skipped.
void MobileUI::Impl::drawGameRoom(IAppState& app, const RoomRecord& room, float width, std::vector<UIAction>& actions)
{
    drawTitle(*fonts, "Game Room");
    ImGui::Spacing();
    const LobbyState& lobby = app.lobbyState();
    const uint16_t ownPlayer = app.ownPlayerId();
    for (uint16_t member : room.members)
        if (const std::optional<PlayerRecord>& record = lobby.player(member))
            drawMobilePlayerCard(app, member, *record, member == ownPlayer, actions);
    spacedSeparator();

    const std::size_t ownIndex = room.memberIndex(ownPlayer);
    // members.front() is safe to read here because ownRoom has already confirmed that the own
    // player is listed.
    const bool host = room.members.front() == ownPlayer;
    const bool ownReady = ownIndex < room.ready.size() && room.ready[ownIndex];
    const bool allReady = room.allReady();
    // Not ready: "Click in when ready". Ready, but others are not: "Waiting until all ready". All
    // ready: the host reads "You can start the game" and everyone else reads "Waiting for host to
    // start".
    if (ownReady && allReady && !host) {
        centredTextColored("Waiting for host to start", palette::white);
    } else {
        const char* status = "You can start the game";
        if (!ownReady)
            status = "Click in when ready";
        else if (!allReady)
            status = "Waiting until all ready";
        centredTextColored(std::string(status), palette::white);
        ImGui::Spacing();
    }
    // Only the host gets the start button, and it stays disabled until every member is ready.
    if (host) {
        DisabledWithTooltip disabled(!allReady, nullptr);
        if (wideButton("Start game", width))
            actions.push_back(StartGameAction{});
    }
    ImGui::Spacing();
    if (wideButton("Leave room", width))
        actions.push_back(LeaveRoomAction{});
}

void drawMobilePlayerCard(IAppState& app, uint16_t player, const PlayerRecord& record, bool own,
                          std::vector<UIAction>& actions)
{
    const LobbyState& lobby = app.lobbyState();
    // The player's id scopes "##card" and "Ready", so cards drawn side by side never share ImGui
    // ids.
    ImGui::PushID(player);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, cardRounding);
    // The own card pushes two colours and two style vars, and any other card pushes one of each;
    // the pop counts below must match these.
    if (own) {
        ImGui::PushStyleColor(ImGuiCol_ChildBg, palette::ownCardBackground);
        ImGui::PushStyleColor(ImGuiCol_Border, palette::ownCardBorder);
        ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, ownCardBorderSize);
    } else {
        ImGui::PushStyleColor(ImGuiCol_ChildBg, palette::otherCardBackground);
    }
    // EndChild follows whether or not BeginChild returned true, as ImGui requires.
    if (ImGui::BeginChild("##card", autoSize, ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY)) {
        ImGui::AlignTextToFramePadding();
        ellipsizedText(app.knownPlayers().name(record.id), palette::light);
        uint16_t position = 0;
        if (lobby.isConnectedInGame(player, position)) {
            ImGui::TextColored(palette::red, "In Game");
        } else {
            bool ready = false;
            // The ready state is read from the room's ready list, bounds-checked against its size,
            // and is false when the record names no room.
            if (const RoomRecord* room = roomOf(lobby, record)) {
                const std::size_t index = room->memberIndex(player);
                ready = index < room->ready.size() && room->ready[index];
            }
            ImGui::PushStyleColor(ImGuiCol_FrameBg, palette::readyBoxBackground);
            {
                // A click on the own box pushes the new value; the box's local copy is dropped, so
                // the next frame shows it again as read from the lobby state.
                DisabledWithTooltip disabled(!own, nullptr);
                if (ImGui::Checkbox("Ready", &ready))
                    actions.push_back(SetReadyAction{ready});
            }
            ImGui::PopStyleColor();
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleColor(own ? 2 : 1);
    ImGui::PopStyleVar(own ? 2 : 1);
    ImGui::PopID();
}

void drawMobileRankings(const Fonts& fonts, IAppState& app, const std::vector<RankingEntry>& ranking)
{
    ImGui::Spacing();
    if (ranking.empty()) {
        ImGui::TextUnformatted("No ranked players yet");
        return;
    }
    // EndTable is called only after BeginTable returned true, so the false case returns without
    // it.
    if (!ImGui::BeginTable("RankingsTable", /*columns=*/3, tableFlags))
        return;
    ImGui::TableSetupColumn("Rank");
    ImGui::TableSetupColumn("Player", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Rating");
    ImGui::TableHeadersRow();
    pushFont(fonts, smallFontEntry);
    FontGuard font;
    const PlayerDirectory& directory = app.knownPlayers();
    for (std::size_t k = 0; k < ranking.size(); ++k) {
        const RankingEntry& entry = ranking[k];
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        // Ranks are numbered from 1 in the order the entries were given.
        ImGui::Text("%zu", k + 1);
        ImGui::TableSetColumnIndex(1);
        // An id whose directory name is empty is shown as "guest player".
        const std::string name = directory.name(entry.id);
        if (name.empty())
            ImGui::TextColored(palette::orange, "guest player");
        else
            ellipsizedText(name);
        ImGui::TableSetColumnIndex(2);
        ImGui::Text("%d", truncatedRating(entry.rating));
    }
    ImGui::EndTable();
}
