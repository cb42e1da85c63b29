/*
 * Draws the lobby pages with Dear ImGui: a grid of room cards with the players in no room, the
 * details of one chosen room, and the room the own player is in, with its player cards and slot
 * buttons. Every function reads the lobby state from IAppState afresh each frame. Requests are
 * only appended to the actions vector, and no lobby data is changed here. LobbyViewState carries
 * the selected and hovered room between frames, and the hover found while drawing the cards is
 * stored only after the whole grid is drawn.
 */
#include "RoomView.h"

#include <cmath>
#include <string>

#include <imgui.h>

#include "GameConfig.h"
#include "GameRecord.h"
#include "GameRegistry.h"
#include "GameResults.h"
#include "GameSettingsPanel.h"
#include "HexPrefix.h"
#include "IAppState.h"
#include "IGame.h"
#include "ImGuiGuards.h"
#include "ImGuiHelpers.h"
#include "LobbyState.h"
#include "LobbyViewState.h"
#include "MapLookup.h"
#include "Palette.h"
#include "PlayerDirectory.h"
#include "PlayerTooltips.h"
#include "TeamColours.h"

namespace {

// Card backgrounds: the selected room's tint wins over the hovered room's, and any other card
// stays transparent.
constexpr ImVec4 selectedCardTint(0.2f, 0.2f, 0.5f, 0.3f);
constexpr ImVec4 hoveredCardTint(0.2f, 0.2f, 0.5f, 0.1f);
// The room page's "LEAVE ROOM" and "START GAME" buttons.
constexpr ImVec4 roomButton(0.1f, 0.3f, 0.6f, 1.0f);
constexpr ImVec4 roomButtonHovered(0.2f, 0.4f, 0.8f, 1.0f);
constexpr ImVec4 roomButtonActive(0.1f, 0.2f, 0.5f, 1.0f);
// The shape of the player cards; their colours are the palette's.
constexpr float playerCardRounding = 12.0f;
constexpr float ownCardBorderSize = 2.0f;
constexpr float playerCardInset = 50.0f;  // the cards are this much narrower than the list
// The white border of the own requested slot and of a requested slot's colour square.
constexpr float requestedSlotBorderSize = 2.0f;
// The slot buttons' colour: a little transparent, full when hovered, darker when pressed.
constexpr float slotButtonAlpha = 0.8f;
constexpr float slotButtonHoveredAlpha = 1.0f;
constexpr float slotButtonActiveAlpha = 0.6f;
// The room page's column, centred, narrowed to the window less a margin on each side.
constexpr float roomColumnWidth = 600.0f;
constexpr float roomColumnMargin = 20.0f;
constexpr float playersListHeight = 350.0f;

// The room cards drop NoHostExtendX when their table scrolls, because Dear ImGui honours that flag
// only for tables without scrolling.
constexpr ImGuiTableFlags playerTableFlags =
    ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoHostExtendX;
// Dear ImGui draws a table's borders one pixel wide.
constexpr float tableBorderSize = 1.0f;

constexpr const char* ownTag = "(you)";
constexpr const char* hostTag = " [HOST]";
constexpr const char* statusHeader = "Status";
constexpr const char* inGameStatus = "In game";
constexpr const char* readyStatus = "Ready";
constexpr const char* inLobbyStatus = "In lobby";

// The per-member lists come from the server and may be shorter than the member list.
bool memberReady(const RoomRecord& room, std::size_t k)
{
    // A missing entry counts as not ready.
    return k < room.ready.size() && room.ready[k];
}

int16_t memberRequestedSlot(const RoomRecord& room, std::size_t k)
{
    // -1 means no slot requested, which is the "Auto" choice in the room view.
    return k < room.requestedSlot.size() ? room.requestedSlot[k] : -1;
}

uint16_t memberAssignedSlot(const RoomRecord& room, std::size_t k)
{
    // Without an entry the slot is teamColourCount, one past the last colour index the slot
    // buttons use (0 to teamColourCount - 1).
    return k < room.assignedSlot.size() ? room.assignedSlot[k] : static_cast<uint16_t>(teamColourCount);
}

// One flag per member, in member order, for allBitsSet. An empty member list gives an empty
// vector, which allBitsSet takes as all set.
std::vector<bool> memberReadyFlags(const RoomRecord& room)
{
    std::vector<bool> flags;
    for (std::size_t k = 0; k < room.members.size(); ++k)
        flags.push_back(memberReady(room, k));
    return flags;
}

// The own player's room; absent while the player is in no room (-1, or any other
// negative value a server might send).
std::optional<uint16_t> roomOf(const std::optional<PlayerRecord>& player)
{
    if (!player || player->room < 0)
        return std::nullopt;
    return static_cast<uint16_t>(player->room);
}

const std::optional<RoomRecord>& roomAt(const LobbyState& lobby, std::optional<uint16_t> index)
{
    // Static, so that the reference returned for a missing index stays valid after the call.
    static const std::optional<RoomRecord> absent;
    return index ? lobby.room(*index) : absent;
}

bool isConnectedInGame(const LobbyState& lobby, uint16_t player)
{
    // Only the yes or no answer is used, and the position written by the lobby is dropped.
    uint16_t position = 0;
    return lobby.isConnectedInGame(player, position);
}

bool holdsRecord(IAppState& app, uint16_t id)
{
    // A linear search of the ids the application holds, done for each call.
    const std::vector<uint16_t> ids = app.serverGameRecordIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

GameConfig decodedConfig(const RoomRecord& room)
{
    // A configuration that does not decode in full shows what was read over the defaults.
    GameConfig config;
    // The decode result is ignored, because config starts from its defaults and keeps whatever was
    // read.
    decodeGameConfig(room.gameConfig, config);
    return config;
}

const char* gameTypeText(const GameConfig& config)
{
    // Any type index other than the two named ones, including an unknown one, shows as a friendly
    // game.
    switch (config.type.index()) {
    case coopChallengeType:
        return "Co-op challenge";
    case rankedMatchType:
        return "Ranked match";
    default:
        return "Friendly game";
    }
}

// The width that the names of a player table of `columns` columns starting here may take
// when the other columns' texts take `others`, so that the table stays within the region:
// what is left beside the padding on both sides of every column, the borders around and
// between them and, when the table scrolls, its scroll bar.
float nameColumnRoom(int columns, float others, bool scrolls)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    // For example, with 2 columns, CellPadding.x 4, no scroll bar and 300.7 pixels available, the
    // result is 300 - 16 - 3 - others. The region is floored first, so a fractional width never
    // pushes the table over.
    const float padding = 2.0f * style.CellPadding.x * static_cast<float>(columns);
    const float borders = tableBorderSize * static_cast<float>(columns + 1);
    const float scrollbar = scrolls ? style.ScrollbarSize : 0.0f;
    return std::floor(ImGui::GetContentRegionAvail().x) - padding - borders - scrollbar - others;
}

// A name in the player tables, with the id's hex prefix on hover, cut with an ellipsis so
// that it and the own "(you)" take no more than `room`.
void drawMemberName(const PlayerDirectory& directory, const std::optional<PlayerRecord>& record, bool isOwn, float room)
{
    if (record) {
        // The room for "(you)" includes the item spacing that SameLine puts before it.
        const float tag = isOwn ? ImGui::GetStyle().ItemSpacing.x + ImGui::CalcTextSize(ownTag).x : 0.0f;
        // Without a record, no name is drawn, but an own entry still shows its "(you)" tag.
        ellipsizedText(directory.name(record->id), palette::light, room - tag);
        if (ImGui::IsItemHovered())
            idTooltip(record->id);
    }
    if (isOwn) {
        ImGui::SameLine();
        ImGui::TextColored(palette::green, "%s", ownTag);
    }
}

// The widest text of a members' table's status column, its header included.
float widestStatus()
{
    float widest = 0.0f;
    // The status column is fixed-fit, so the widest of these texts sets its width, and
    // nameColumnRoom takes that width off the name column.
    for (const char* text : {statusHeader, inGameStatus, readyStatus, inLobbyStatus})
        widest = std::max(widest, ImGui::CalcTextSize(text).x);
    return widest;
}

// Room cards share one size, so that the list can skip whole rows of cards out of view:
// the size of the fullest card. A card lists at most a full room's members (one per team
// colour); a room with more scrolls its members' table.
constexpr std::size_t cardMemberRows = teamColourCount;
constexpr float cardWidthInFontSizes = 16.0f;

struct CardContent {
    bool description = false;
    std::size_t memberRows = 0;
};

CardContent fullestCard(const LobbyState& lobby, const std::vector<uint16_t>& rooms)
{
    CardContent content;
    // rooms holds only indices of rooms that are present, so dereferencing the optional is sound
    // here.
    for (uint16_t i : rooms) {
        const RoomRecord& room = *lobby.rooms[i];
        content.description = content.description || !room.description.empty();
        // Clamped to cardMemberRows, so one room with many members scrolls its own table instead
        // of making every card taller.
        content.memberRows = std::max(content.memberRows, std::min(room.members.size(), cardMemberRows));
    }
    return content;
}

float memberTableHeight(std::size_t memberRows)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    // One header row plus memberRows rows, each a text line with padding above and below. With a
    // line height of 13 and CellPadding.y 2, a row is 17, and 3 members give 4 * 17 + 4 = 72.
    const float row = ImGui::GetTextLineHeight() + 2.0f * style.CellPadding.y;
    return static_cast<float>(1 + memberRows) * row + 2.0f * style.CellPadding.y;
}

// Title, description, type, map and player counts; the members' table; the status line
// and the join button.
float roomCardHeight(const CardContent& content)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    // Without a description the card has five text lines: title, type, map, the player-count label
    // and the status line.
    const float lines = content.description ? 6.0f : 5.0f;
    return 2.0f * style.WindowPadding.y + lines * ImGui::GetTextLineHeightWithSpacing() +
        memberTableHeight(content.memberRows) + style.ItemSpacing.y + ImGui::GetFrameHeight();
}

void drawMemberRow(const LobbyState& lobby, const PlayerDirectory& directory, const RoomRecord& room, std::size_t k,
                   uint16_t ownPlayer, float nameRoom)
{
    uint16_t member = room.members[k];
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    drawMemberName(directory, lobby.player(member), member == ownPlayer, nameRoom);
    ImGui::TableNextColumn();
    if (isConnectedInGame(lobby, member))
        ImGui::TextColored(palette::red, "%s", inGameStatus);
    else if (memberReady(room, k))
        ImGui::TextColored(palette::green, "%s", readyStatus);
    else
        ImGui::TextColored(palette::grey, "%s", inLobbyStatus);
}

void drawMemberTable(const LobbyState& lobby, const PlayerDirectory& directory, const RoomRecord& room,
                     uint16_t ownPlayer)
{
    // A card table scrolls only when the room has more members than a card can list.
    const bool scrolls = room.members.size() > cardMemberRows;
    const ImGuiTableFlags flags =
        scrolls ? (playerTableFlags & ~ImGuiTableFlags_NoHostExtendX) | ImGuiTableFlags_ScrollY : playerTableFlags;
    // A height of 0 lets the plain table take the height of its rows. A scrolling table is held to
    // the height of cardMemberRows rows, which matches roomCardHeight.
    const ImVec2 size(0.0f, scrolls ? memberTableHeight(cardMemberRows) : 0.0f);
    const float nameRoom = nameColumnRoom(/*columns=*/2, widestStatus(), scrolls);
    if (!ImGui::BeginTable("Players", /*columns=*/2, flags, size))
        return;
    // Freezes the header row, so it stays in view while a long member list scrolls.
    ImGui::TableSetupScrollFreeze(/*cols=*/0, /*rows=*/1);
    ImGui::TableSetupColumn("Name");
    ImGui::TableSetupColumn(statusHeader);
    ImGui::TableHeadersRow();
    ImGuiListClipper clipper;
    // The clipper asks only for the rows in view, and each row it hands out gets its own table
    // row.
    clipper.Begin(static_cast<int>(room.members.size()));
    while (clipper.Step())
        for (int k = clipper.DisplayStart; k < clipper.DisplayEnd; ++k)
            drawMemberRow(lobby, directory, room, static_cast<std::size_t>(k), ownPlayer, nameRoom);
    ImGui::EndTable();
}

void drawRoomCard(LobbyViewState& view, IAppState& app, uint16_t i, const RoomRecord& room, ImVec2 size,
                  std::optional<uint16_t>& hovered, const PlayerId& ownId, uint16_t ownPlayer,
                  std::vector<UIAction>& actions)
{
    const LobbyState& lobby = app.lobbyState();
    const PlayerDirectory& directory = app.knownPlayers();
    ImVec4 tint = palette::transparent;
    if (i == view.selectedRoom)
        tint = selectedCardTint;
    else if (i == view.hoveredRoom)
        tint = hoveredCardTint;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, tint);
    // Each card's child id comes from its room index, so cards of different rooms never share
    // state.
    bool visible = ImGui::BeginChild(static_cast<ImGuiID>(i + 1), size, ImGuiChildFlags_Borders,
                                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // Popped straight after BeginChild, because the background is taken when the child begins, and
    // the tint must not reach what is drawn later.
    ImGui::PopStyleColor();
    // EndChild below runs whether or not the child is visible, as Dear ImGui requires after
    // BeginChild.
    if (visible) {
        // A card counts as hovered only when no item on it is hovered, so clicking the join button
        // or a name does not select the room.
        if (ImGui::IsWindowHovered() && !ImGui::IsAnyItemHovered()) {
            hovered = i;
            if (ImGui::IsMouseClicked(ImGuiMouseButton_Left))
                view.selectedRoom = i;
        }
        // Rooms are shown numbered from 1, one more than their index.
        ImGui::Text("Game Room %d", i + 1);
        ImGui::Indent();
        if (!room.description.empty()) {
            ImGui::TextColored(palette::grey, "Description:");
            ImGui::SameLine();
            ellipsizedText(room.description, palette::orange);
        }
        GameConfig config = decodedConfig(room);
        ImGui::TextUnformatted(gameTypeText(config));
        // The map line appears only when playableGame finds a game for the configuration.
        if (const IGame* game = playableGame(app.games(), config)) {
            ImGui::TextColored(palette::grey, "Map:");
            ImGui::SameLine();
            ImGui::TextColored(palette::orange, "%s",
                               lookup(game->resolveSettings(config.type).strings, IGame::mapSetting).c_str());
        }
        ImGui::TextColored(palette::grey, "Allowed player counts:");
        drawPlayerCounts(config.minPlayers, config.maxPlayers, &palette::orange);
        drawMemberTable(lobby, directory, room, ownPlayer);
        if (room.runningGame) {
            ImGui::TextColored(palette::red, "Game running");
        } else {
            // Computed in int so that the subtraction cannot wrap. A room of 4 with 3 members
            // shows 1.
            int free = static_cast<int>(room.maxPlayers) - static_cast<int>(room.members.size());
            ImGui::TextColored(free != 0 ? palette::green : palette::red, "Slots available: %d", free);
            // A guest may join only when the configuration allows guests, while any other player
            // always may.
            bool admitted = config.allowGuests || !directory.isGuest(ownId);
            // The button comes last in the condition, so it is drawn only for a room the player
            // may actually join.
            if (admitted && free != 0 && room.canJoin() && ImGui::Button("Join this room"))
                actions.push_back(JoinRoomAction{i});
        }
        ImGui::Unindent();
    }
    ImGui::EndChild();
}

// The rooms as a grid of cards, as many to a row as fit; only the rows in view are drawn.
void drawRoomCards(LobbyViewState& view, IAppState& app, const std::vector<uint16_t>& rooms,
                   std::optional<uint16_t>& hovered, const PlayerId& ownId, uint16_t ownPlayer,
                   std::vector<UIAction>& actions)
{
    const LobbyState& lobby = app.lobbyState();
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float available = ImGui::GetContentRegionAvail().x;
    const float minimumWidth = cardWidthInFontSizes * ImGui::GetFontSize();
    // For example, 700 pixels available, spacing 8 and a 13-pixel font (a minimum width of 208)
    // give 708 / 216 = 3.27, so 3 columns. A region narrower than one card still gets 1 column.
    const std::size_t columns =
        std::max<std::size_t>(1, static_cast<std::size_t>((available + spacing) / (minimumWidth + spacing)));
    // The three cards then share 700 - 16 = 684 pixels, 228 each, so a row fills the region
    // exactly.
    const ImVec2 card((available - spacing * static_cast<float>(columns - 1)) / static_cast<float>(columns),
                      roomCardHeight(fullestCard(lobby, rooms)));
    // Rounds up, so a partial last row still counts: 7 rooms in 3 columns give 3 rows.
    const std::size_t rows = (rooms.size() + columns - 1) / columns;
    ImGuiListClipper clipper;
    // The clipper steps by whole rows of the card height plus spacing. That is only exact because
    // every card has the height of the fullest one.
    clipper.Begin(static_cast<int>(rows), card.y + ImGui::GetStyle().ItemSpacing.y);
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            for (std::size_t c = 0; c < columns; ++c) {
                const std::size_t k = static_cast<std::size_t>(row) * columns + c;
                // Only the last row can run out of rooms early.
                if (k >= rooms.size())
                    break;
                if (c > 0)
                    ImGui::SameLine();
                drawRoomCard(view, app, rooms[k], *lobby.rooms[rooms[k]], card, hovered, ownId, ownPlayer, actions);
            }
        }
    }
}

void drawIdlePlayers(IAppState& app, const std::vector<uint16_t>& idle, uint16_t ownPlayer)
{
    ImGui::TextUnformatted("Players not in a game");
    // One column with nothing beside it and no scroll bar, so the names can take all the room
    // inside one column's padding and two borders.
    const float nameRoom = nameColumnRoom(/*columns=*/1, /*others=*/0.0f, /*scrolls=*/false);
    if (!ImGui::BeginTable("Players not in a game", /*columns=*/1, playerTableFlags))
        return;
    ImGui::TableSetupColumn("Name");
    ImGui::TableHeadersRow();
    const LobbyState& lobby = app.lobbyState();
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(idle.size()));
    while (clipper.Step()) {
        for (int k = clipper.DisplayStart; k < clipper.DisplayEnd; ++k) {
            // idle holds lobby indices of players in no room, and the clipper's positions index
            // into it.
            const uint16_t n = idle[static_cast<std::size_t>(k)];
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            drawMemberName(app.knownPlayers(), lobby.player(n), n == ownPlayer, nameRoom);
        }
    }
    ImGui::EndTable();
}

}  // namespace

void drawRoomsAndPlayers(LobbyViewState& view, IAppState& app, std::vector<UIAction>& actions)
{
    const LobbyState& lobby = app.lobbyState();
    uint16_t ownPlayer = app.ownPlayerId();
    const std::optional<PlayerRecord>& own = lobby.player(ownPlayer);
    // Without an own record the default PlayerId is used, and it is only passed on to the guest
    // check on the cards.
    const PlayerId ownId = own ? own->id : PlayerId{};
    ImGui::Spacing();

    // Requests name rooms and players by 16-bit numbers: entries beyond cannot be reached.
    const std::size_t addressable = std::size_t{UINT16_MAX} + 1;
    std::vector<uint16_t> rooms;
    for (std::size_t i = 0; i < std::min(lobby.rooms.size(), addressable); ++i)
        if (lobby.rooms[i])
            rooms.push_back(static_cast<uint16_t>(i));
    std::optional<uint16_t> hovered;
    drawRoomCards(view, app, rooms, hovered, ownId, ownPlayer, actions);
    // Written only after the grid is drawn, so the hover tint seen on this frame is the previous
    // frame's. A frame with no hovered card clears it.
    view.hoveredRoom = hovered;

    std::vector<uint16_t> idle;
    for (std::size_t n = 0; n < std::min(lobby.players.size(), addressable); ++n)
        if (lobby.players[n] && lobby.players[n]->room == -1)
            idle.push_back(static_cast<uint16_t>(n));
    if (!idle.empty())
        drawIdlePlayers(app, idle, ownPlayer);
    if (ImGui::Button("Create a game room"))
        view.lobbyPage = 1;
}

void drawRoomDetails(LobbyViewState&, IAppState& app, std::optional<uint16_t> roomIndex, std::vector<UIAction>& actions)
{
    ImGui::Spacing();
    ImGui::Indent();
    const LobbyState& lobby = app.lobbyState();
    // A missing index or a room the lobby lacks both give an empty optional, and the hint below is
    // shown.
    const std::optional<RoomRecord>& room = roomAt(lobby, roomIndex);
    if (!room) {
        ImGui::TextUnformatted("Select a room to show here");
        return;
    }
    if (!room->description.empty()) {
        ImGui::TextColored(palette::orange, "Room description:");
        ImGui::SameLine();
        ImGui::TextWrapped("%s", room->description.c_str());
    }
    if (room->allowRepeatedPlayerIds)
        ImGui::TextColored(palette::orange, "Repeated player ids are allowed.");
    GameConfig config = decodedConfig(*room);
    const IGame* game = playableGame(app.games(), config);
    if (game)
        drawGameSettingsPanel(*game, config);
    ImGui::Spacing();
    // The server may name a record the lobby client does not hold; that has nothing to show.
    if (game && room->lastResultsIndex && holdsRecord(app, *room->lastResultsIndex)) {
        ImGui::SeparatorText("Last Game Results");
        drawResultDetails(app, config.gameName, &app.knownPlayers(), app.serverGameRecord(*room->lastResultsIndex));
    }
    // When the player is in no room, roomOf is empty and differs from any room, so the button
    // shows. roomIndex is present here, because a room was found for it.
    if (roomIndex != roomOf(lobby.player(app.ownPlayerId())) && ImGui::Button("Move here"))
        actions.push_back(JoinRoomAction{*roomIndex});
}

void drawRoomView(IAppState& app, LobbyViewState&, std::vector<UIAction>& actions)
{
    const LobbyState& lobby = app.lobbyState();
    uint16_t ownPlayer = app.ownPlayerId();
    const std::optional<PlayerRecord>& own = lobby.player(ownPlayer);
    const std::optional<RoomRecord>& room = roomAt(lobby, roomOf(own));
    if (!room)
        return;

    float ww = ImGui::GetWindowWidth();
    // A window 800 wide gives x 100 and the full 600. A window 500 wide would give x -50, so the
    // column is set 20 from the left edge instead and narrowed to 460.
    float x = (ww - roomColumnWidth) * 0.5f;
    float width = roomColumnWidth;
    if (x < roomColumnMargin) {
        x = roomColumnMargin;
        width = ww - 2.0f * roomColumnMargin;
    }
    ImGui::SetCursorPosX(x);
    ImGui::BeginGroup();
    ImGui::Spacing();

    const auto ownMember = std::find(room->members.begin(), room->members.end(), ownPlayer);
    // -1 when the own player is not among the room's members, so everything that depends on the
    // own entry below treats it as absent.
    const int ownIndex = ownMember == room->members.end() ? -1 : static_cast<int>(ownMember - room->members.begin());
    if (ImGui::BeginChild("PlayersList", ImVec2(width, playersListHeight), ImGuiChildFlags_Borders,
                          ImGuiWindowFlags_NoScrollbar)) {
        if (ImGui::BeginChild("ScrollArea", autoSize)) {
            // Members the lobby state has no player for get no card.
            std::vector<std::size_t> shown;
            for (std::size_t m = 0; m < room->members.size(); ++m)
                if (lobby.player(room->members[m]))
                    shown.push_back(m);
            ImGuiListClipper clipper;
            clipper.Begin(static_cast<int>(shown.size()));
            while (clipper.Step()) {
                for (int k = clipper.DisplayStart; k < clipper.DisplayEnd; ++k) {
                    const std::size_t m = shown[static_cast<std::size_t>(k)];
                    const uint16_t member = room->members[m];
                    // The host is the member at position 0 of the full list, so a hidden first
                    // member means no card carries the host tag.
                    drawPlayerCard(app, member, *lobby.player(member), m == 0, member == ownPlayer, width,
                                   memberAssignedSlot(*room, m), memberRequestedSlot(*room, m) != -1, actions);
                }
            }
        }
        ImGui::EndChild();
    }
    ImGui::EndChild();
    // Without an own entry the request counts as -1, so "Auto" shows as chosen.
    int ownRequest = ownIndex == -1 ? -1 : memberRequestedSlot(*room, static_cast<std::size_t>(ownIndex));

    ImGui::Spacing();
    ImGui::Spacing();
    float h = ImGui::GetFrameHeight();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Slot: ");
    // The pop lambda must get the same flag as the push, because it pops only what was pushed.
    auto pushChosenBorder = [](bool chosen) {
        if (chosen) {
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, requestedSlotBorderSize);
            ImGui::PushStyleColor(ImGuiCol_Border, palette::white);
        }
    };
    auto popChosenBorder = [](bool chosen) {
        if (chosen) {
            ImGui::PopStyleColor();
            ImGui::PopStyleVar();
        }
    };
    for (int i = 0; i < static_cast<int>(teamColourCount); ++i) {
        bool chosen = i == ownRequest;
        pushChosenBorder(chosen);
        ImGui::SameLine();
        // All slot buttons have an empty label, so the loop index gives each its own id.
        ImGui::PushID(i);
        ImGui::PushStyleColor(ImGuiCol_Button, teamColourVec(i, slotButtonAlpha));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, teamColourVec(i, slotButtonHoveredAlpha));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, teamColourVec(i, slotButtonActiveAlpha));
        // Clicking the slot already requested sends nothing, and likewise for "Auto" below.
        if (ImGui::Button("", ImVec2(h, h)) && !chosen)
            actions.push_back(MoveToSlotAction{static_cast<int16_t>(i)});
        ImGui::PopStyleColor(/*count=*/3);
        ImGui::PopID();
        popChosenBorder(chosen);
    }
    bool automatic = ownRequest == -1;
    pushChosenBorder(automatic);
    ImGui::SameLine();
    if (ImGui::Button("Auto") && !automatic)
        actions.push_back(MoveToSlotAction{-1});
    popChosenBorder(automatic);

    // The hint also shows when the own player is not found among the members.
    if (ownIndex == -1 || !memberReady(*room, static_cast<std::size_t>(ownIndex)))
        ImGui::TextUnformatted("Please click in, when ready.");

    ImGui::PushStyleColor(ImGuiCol_Button, roomButton);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, roomButtonHovered);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, roomButtonActive);
    if (ImGui::Button("LEAVE ROOM"))
        actions.push_back(LeaveRoomAction{});
    // Only the first member, the host, gets the start button.
    if (!room->members.empty() && room->members.front() == ownPlayer) {
        ImGui::SameLine();
        // The button is disabled, with the tooltip, until every member's ready flag is set, and a
        // member without an entry counts as not ready.
        DisabledWithTooltip disabled(!allBitsSet(memberReadyFlags(*room)), "All players must be ready");
        if (ImGui::Button("START GAME"))
            actions.push_back(StartGameAction{});
    }
    // Pops the three room-button colours pushed before "LEAVE ROOM", after both buttons.
    ImGui::PopStyleColor(/*count=*/3);
    ImGui::EndGroup();
}

void drawPlayerCard(IAppState& app, uint16_t player, const PlayerRecord& record, bool isHost, bool isOwn, float width,
                    uint16_t assignedSlot, bool slotRequested, std::vector<UIAction>& actions)
{
    const LobbyState& lobby = app.lobbyState();
    // The record's address gives the card its id, so cards of different players never share an id.
    ImGui::PushID(&record);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, playerCardRounding);
    // The counts follow what each branch pushes, so the pops after EndChild match in both cases.
    int styleVars = 1;
    int styleColours = 1;
    if (isOwn) {
        ImGui::PushStyleColor(ImGuiCol_ChildBg, palette::ownCardBackground);
        ImGui::PushStyleColor(ImGuiCol_Border, palette::ownCardBorder);
        ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, ownCardBorderSize);
        ++styleVars;
        ++styleColours;
    } else {
        ImGui::PushStyleColor(ImGuiCol_ChildBg, palette::otherCardBackground);
    }
    // A height of 0 with AutoResizeY makes the card as tall as its content.
    if (ImGui::BeginChild("##card", ImVec2(width - playerCardInset, 0.0f),
                          ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY)) {
        float h = ImGui::GetFrameHeight();
        // The name is cut so that the host tag and the slot colour stay on the card.
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        // Room for the spacing and the square colour button. With spacing 8, a frame height of 19
        // and a host tag 50 wide, 8 + 19 + 8 + 50 = 85 is kept free beside a host's name.
        float after = spacing + h;
        if (isHost)
            after += spacing + ImGui::CalcTextSize(hostTag).x;
        ImGui::AlignTextToFramePadding();
        ellipsizedText(app.knownPlayers().name(record.id), palette::light, ImGui::GetContentRegionAvail().x - after);
        if (ImGui::IsItemHovered())
            idTooltip(record.id);
        if (isHost) {
            ImGui::SameLine();
            ImGui::TextColored(palette::green, "%s", hostTag);
        }
        ImGui::SameLine();
        if (slotRequested) {
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, requestedSlotBorderSize);
            ImGui::PushStyleColor(ImGuiCol_Border, palette::white);
        }
        // With a white border, the colour square marks a member who requested a slot, and its
        // colour is the slot assigned.
        ImGui::ColorButton("##slot_colour", teamColourVec(assignedSlot), ImGuiColorEditFlags_NoTooltip, ImVec2(h, h));
        if (slotRequested) {
            ImGui::PopStyleColor();
            ImGui::PopStyleVar();
        }

        if (isConnectedInGame(lobby, player)) {
            ImGui::TextColored(palette::red, "In Game");
        } else {
            bool ready = false;
            // The ready flag is looked up in the room the record names, by this player's position
            // there. It stays false when the room or the member is missing.
            if (const std::optional<RoomRecord>& room = roomAt(lobby, roomOf(record))) {
                auto found = std::find(room->members.begin(), room->members.end(), player);
                if (found != room->members.end())
                    ready = memberReady(*room, static_cast<std::size_t>(found - room->members.begin()));
            }
            ImGui::PushStyleColor(ImGuiCol_FrameBg, palette::readyBoxBackground);
            {
                // Other players' checkboxes are disabled. A click on the own one only toggles the
                // local copy and sends the new value, and the box shows it only once the lobby
                // state reports it.
                DisabledWithTooltip disabled(!isOwn, nullptr);
                if (ImGui::Checkbox("Ready", &ready))
                    actions.push_back(SetReadyAction{ready});
            }
            ImGui::PopStyleColor();
        }
    }
    ImGui::EndChild();
    // The pops come after EndChild, because the card's style had to hold while the child was
    // drawn.
    ImGui::PopStyleColor(styleColours);
    ImGui::PopStyleVar(styleVars);
    ImGui::PopID();
}
