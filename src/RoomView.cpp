#include "RoomView.h"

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
#include "LobbyState.h"
#include "LobbyViewState.h"
#include "MapLookup.h"
#include "Palette.h"
#include "PlayerDirectory.h"
#include "PlayerTooltips.h"
#include "TeamColours.h"

namespace {

constexpr ImVec4 selectedCardTint(0.2f, 0.2f, 0.5f, 0.3f);
constexpr ImVec4 hoveredCardTint(0.2f, 0.2f, 0.5f, 0.1f);
// The room page's "LEAVE ROOM" and "START GAME" buttons.
constexpr ImVec4 roomButton(0.1f, 0.3f, 0.6f, 1.0f);
constexpr ImVec4 roomButtonHovered(0.2f, 0.4f, 0.8f, 1.0f);
constexpr ImVec4 roomButtonActive(0.1f, 0.2f, 0.5f, 1.0f);
// Player cards: the own card warm and outlined, the others cool.
constexpr ImVec4 ownCardBackground(0.25f, 0.2f, 0.1f, 1.0f);
constexpr ImVec4 ownCardBorder(1.0f, 0.8f, 0.2f, 0.8f);
constexpr ImVec4 otherCardBackground(0.15f, 0.15f, 0.2f, 1.0f);
constexpr ImVec4 readyBoxBackground(0.3f, 0.3f, 0.35f, 1.0f);

constexpr ImGuiTableFlags playerTableFlags =
    ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoHostExtendX;

// The per-member lists come from the server and may be shorter than the member list.
bool memberReady(const RoomRecord& room, std::size_t k)
{
    return k < room.ready.size() && room.ready[k];
}

int16_t memberRequestedSlot(const RoomRecord& room, std::size_t k)
{
    return k < room.requestedSlot.size() ? room.requestedSlot[k] : -1;
}

uint16_t memberAssignedSlot(const RoomRecord& room, std::size_t k)
{
    return k < room.assignedSlot.size() ? room.assignedSlot[k] : static_cast<uint16_t>(teamColourCount);
}

std::vector<bool> memberReadyFlags(const RoomRecord& room)
{
    std::vector<bool> flags;
    for (std::size_t k = 0; k < room.members.size(); ++k)
        flags.push_back(memberReady(room, k));
    return flags;
}

const std::optional<RoomRecord>& roomAt(const LobbyState& lobby, int index)
{
    static const std::optional<RoomRecord> absent;
    return index >= 0 && index <= UINT16_MAX ? lobby.room(static_cast<uint16_t>(index)) : absent;
}

bool isConnectedInGame(const LobbyState& lobby, uint16_t player)
{
    uint16_t position = 0;
    return lobby.isConnectedInGame(player, position);
}

bool holdsRecord(IAppState& app, int id)
{
    std::vector<int> ids = app.serverGameRecordIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

GameConfig decodedConfig(const RoomRecord& room)
{
    // A configuration that does not decode in full shows what was read over the defaults.
    GameConfig config;
    decodeGameConfig(room.gameConfig, config);
    return config;
}

const char* gameTypeText(const GameConfig& config)
{
    switch (config.type.index()) {
    case coopChallengeType:
        return "Co-op challenge";
    case rankedMatchType:
        return "Ranked match";
    default:
        return "Friendly game";
    }
}

// A name in the player tables, with the id's hex prefix on hover.
void drawMemberName(const PlayerDirectory& directory, const std::optional<PlayerRecord>& record, bool isOwn)
{
    if (record) {
        ImGui::TextColored(palette::light, "%s", directory.name(record->id).c_str());
        if (ImGui::IsItemHovered())
            idTooltip(record->id);
    }
    if (isOwn) {
        ImGui::SameLine();
        ImGui::TextColored(palette::green, "(you)");
    }
}

void drawRoomCard(LobbyViewState& view, IAppState& app, int i, const RoomRecord& room, int& hovered,
                  const PlayerId& ownId, uint16_t ownPlayer, std::vector<UIAction>& actions)
{
    const LobbyState& lobby = app.lobbyState();
    const PlayerDirectory& directory = app.knownPlayers();
    ImVec4 tint = palette::transparent;
    if (i == view.selectedRoom)
        tint = selectedCardTint;
    else if (i == view.hoveredRoom)
        tint = hoveredCardTint;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, tint);
    bool visible = ImGui::BeginChild(static_cast<ImGuiID>(i + 1), ImVec2(0, 0),
                                     ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY);
    ImGui::PopStyleColor();
    if (visible) {
        if (ImGui::IsWindowHovered() && !ImGui::IsAnyItemHovered()) {
            hovered = i;
            if (ImGui::IsMouseClicked(ImGuiMouseButton_Left))
                view.selectedRoom = i;
        }
        ImGui::Text("Game Room %d", i + 1);
        ImGui::Indent();
        if (!room.description.empty()) {
            ImGui::TextColored(palette::grey, "Description:");
            ImGui::SameLine();
            ImGui::TextColored(palette::orange, "%s", room.description.c_str());
        }
        GameConfig config = decodedConfig(room);
        ImGui::TextUnformatted(gameTypeText(config));
        if (const IGame* game = playableGame(app.games(), config)) {
            ImGui::TextColored(palette::grey, "Map:");
            ImGui::SameLine();
            ImGui::TextColored(palette::orange, "%s",
                               lookup(game->resolveSettings(config.type).strings, "Map").c_str());
        }
        ImGui::TextColored(palette::grey, "Allowed player counts:");
        for (int count = config.minPlayers; count <= config.maxPlayers; ++count) {
            ImGui::SameLine();
            ImGui::TextColored(palette::orange, "%d", count);
        }
        if (ImGui::BeginTable("Players", 2, playerTableFlags)) {
            ImGui::TableSetupColumn("Name");
            ImGui::TableSetupColumn("Status");
            ImGui::TableHeadersRow();
            for (std::size_t k = 0; k < room.members.size(); ++k) {
                uint16_t member = room.members[k];
                ImGui::TableNextRow();
                ImGui::TableSetColumnIndex(0);
                drawMemberName(directory, lobby.player(member), member == ownPlayer);
                ImGui::TableSetColumnIndex(1);
                if (isConnectedInGame(lobby, member))
                    ImGui::TextColored(palette::red, "In game");
                else if (memberReady(room, k))
                    ImGui::TextColored(palette::green, "Ready");
                else
                    ImGui::TextColored(palette::grey, "In lobby");
            }
            ImGui::EndTable();
        }
        if (room.runningGame) {
            ImGui::TextColored(palette::red, "Game running");
        } else {
            int free = static_cast<int>(room.maxPlayers) - static_cast<int>(room.members.size());
            ImGui::TextColored(free != 0 ? palette::green : palette::red, "Slots available: %d", free);
            bool admitted = config.allowGuests || !directory.isGuest(ownId);
            if (admitted && free != 0 && room.canJoin() && ImGui::Button("Join this room"))
                actions.push_back(JoinRoomAction{static_cast<uint16_t>(i)});
        }
        ImGui::Unindent();
    }
    ImGui::EndChild();
}

}  // namespace

void drawRoomsAndPlayers(LobbyViewState& view, IAppState& app, std::vector<UIAction>& actions)
{
    const LobbyState& lobby = app.lobbyState();
    uint16_t ownPlayer = app.ownPlayerId();
    const std::optional<PlayerRecord>& own = lobby.player(ownPlayer);
    const PlayerId ownId = own ? own->id : PlayerId{};
    ImGui::Spacing();
    int hovered = -1;
    for (std::size_t i = 0; i < lobby.rooms.size(); ++i)
        if (lobby.rooms[i])
            drawRoomCard(view, app, static_cast<int>(i), *lobby.rooms[i], hovered, ownId, ownPlayer, actions);
    view.hoveredRoom = hovered;

    std::vector<std::size_t> idle;
    for (std::size_t n = 0; n < lobby.players.size(); ++n)
        if (lobby.players[n] && lobby.players[n]->room == -1)
            idle.push_back(n);
    if (!idle.empty()) {
        ImGui::TextUnformatted("Players not in a game");
        if (ImGui::BeginTable("Players not in a game", 1, playerTableFlags)) {
            ImGui::TableSetupColumn("Name");
            ImGui::TableHeadersRow();
            for (std::size_t n : idle) {
                ImGui::TableNextRow();
                ImGui::TableSetColumnIndex(0);
                drawMemberName(app.knownPlayers(), lobby.players[n], n == ownPlayer);
            }
            ImGui::EndTable();
        }
    }
    if (ImGui::Button("Create a game room"))
        view.lobbyPage = 1;
}

void drawRoomDetails(LobbyViewState&, IAppState& app, int roomIndex, std::vector<UIAction>& actions)
{
    ImGui::Spacing();
    ImGui::Indent();
    const LobbyState& lobby = app.lobbyState();
    const std::optional<RoomRecord>& room = roomAt(lobby, roomIndex);
    if (!room) {
        ImGui::TextUnformatted("Select a room to show here");
        return;
    }
    if (!room->description.empty()) {
        ImGui::TextColored(palette::orange, "Room description:");
        ImGui::SameLine();
        ImGui::TextUnformatted(room->description.c_str());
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
    const std::optional<PlayerRecord>& own = lobby.player(app.ownPlayerId());
    int ownRoom = own ? own->room : -1;
    if (roomIndex != ownRoom && ImGui::Button("Move here"))
        actions.push_back(JoinRoomAction{static_cast<uint16_t>(roomIndex)});
}

void drawRoomView(IAppState& app, LobbyViewState&, std::vector<UIAction>& actions)
{
    const LobbyState& lobby = app.lobbyState();
    uint16_t ownPlayer = app.ownPlayerId();
    const std::optional<PlayerRecord>& own = lobby.player(ownPlayer);
    const std::optional<RoomRecord>& room = roomAt(lobby, own ? own->room : -1);
    if (!room)
        return;

    float ww = ImGui::GetWindowWidth();
    float x = (ww - 600.0f) * 0.5f;
    float width = 600.0f;
    if (x < 20.0f) {
        x = 20.0f;
        width = ww - 40.0f;
    }
    ImGui::SetCursorPosX(x);
    ImGui::BeginGroup();
    ImGui::Spacing();

    int ownIndex = -1;
    if (ImGui::BeginChild("PlayersList", ImVec2(width, 350.0f), ImGuiChildFlags_Borders,
                          ImGuiWindowFlags_NoScrollbar)) {
        if (ImGui::BeginChild("ScrollArea", ImVec2(0, 0))) {
            for (std::size_t k = 0; k < room->members.size(); ++k) {
                uint16_t member = room->members[k];
                if (member == ownPlayer && ownIndex == -1)
                    ownIndex = static_cast<int>(k);
                if (const std::optional<PlayerRecord>& record = lobby.player(member))
                    drawPlayerCard(app, member, *record, k == 0, member == ownPlayer, width,
                                   memberAssignedSlot(*room, k), memberRequestedSlot(*room, k) != -1, actions);
            }
        }
        ImGui::EndChild();
    }
    ImGui::EndChild();
    int ownRequest = ownIndex == -1 ? -1 : memberRequestedSlot(*room, static_cast<std::size_t>(ownIndex));

    ImGui::Spacing();
    ImGui::Spacing();
    float h = ImGui::GetFrameHeight();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Slot: ");
    auto pushChosenBorder = [](bool chosen) {
        if (chosen) {
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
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
        ImGui::PushID(i);
        ImGui::PushStyleColor(ImGuiCol_Button, teamColourVec(i, 0.8f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, teamColourVec(i, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, teamColourVec(i, 0.6f));
        if (ImGui::Button("", ImVec2(h, h)) && !chosen)
            actions.push_back(MoveToSlotAction{static_cast<int16_t>(i)});
        ImGui::PopStyleColor(3);
        ImGui::PopID();
        popChosenBorder(chosen);
    }
    bool automatic = ownRequest == -1;
    pushChosenBorder(automatic);
    ImGui::SameLine();
    if (ImGui::Button("Auto") && !automatic)
        actions.push_back(MoveToSlotAction{-1});
    popChosenBorder(automatic);

    if (ownIndex == -1 || !memberReady(*room, static_cast<std::size_t>(ownIndex)))
        ImGui::TextUnformatted("Please click in, when ready.");

    ImGui::PushStyleColor(ImGuiCol_Button, roomButton);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, roomButtonHovered);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, roomButtonActive);
    if (ImGui::Button("LEAVE ROOM"))
        actions.push_back(LeaveRoomAction{});
    if (!room->members.empty() && room->members.front() == ownPlayer) {
        ImGui::SameLine();
        DisabledWithTooltip disabled(!allBitsSet(memberReadyFlags(*room)), "All players must be ready");
        if (ImGui::Button("START GAME"))
            actions.push_back(StartGameAction{});
    }
    ImGui::PopStyleColor(3);
    ImGui::EndGroup();
}

void drawPlayerCard(IAppState& app, uint16_t player, const PlayerRecord& record, bool isHost, bool isOwn, float width,
                    uint16_t assignedSlot, bool slotRequested, std::vector<UIAction>& actions)
{
    const LobbyState& lobby = app.lobbyState();
    ImGui::PushID(&record);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 12.0f);
    int styleVars = 1;
    int styleColours = 1;
    if (isOwn) {
        ImGui::PushStyleColor(ImGuiCol_ChildBg, ownCardBackground);
        ImGui::PushStyleColor(ImGuiCol_Border, ownCardBorder);
        ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 2.0f);
        ++styleVars;
        ++styleColours;
    } else {
        ImGui::PushStyleColor(ImGuiCol_ChildBg, otherCardBackground);
    }
    if (ImGui::BeginChild("##card", ImVec2(width - 50.0f, 0.0f),
                          ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY)) {
        float h = ImGui::GetFrameHeight();
        ImGui::AlignTextToFramePadding();
        ImGui::TextColored(palette::light, "%s", app.knownPlayers().name(record.id).c_str());
        if (ImGui::IsItemHovered())
            idTooltip(record.id);
        if (isHost) {
            ImGui::SameLine();
            ImGui::TextColored(palette::green, " [HOST]");
        }
        ImGui::SameLine();
        if (slotRequested) {
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
            ImGui::PushStyleColor(ImGuiCol_Border, palette::white);
        }
        ImGui::ColorButton("##slot_colour", teamColourVec(assignedSlot), ImGuiColorEditFlags_NoTooltip, ImVec2(h, h));
        if (slotRequested) {
            ImGui::PopStyleColor();
            ImGui::PopStyleVar();
        }

        if (isConnectedInGame(lobby, player)) {
            ImGui::TextColored(palette::red, "In Game");
        } else {
            bool ready = false;
            if (const std::optional<RoomRecord>& room = roomAt(lobby, record.room)) {
                auto found = std::find(room->members.begin(), room->members.end(), player);
                if (found != room->members.end())
                    ready = memberReady(*room, static_cast<std::size_t>(found - room->members.begin()));
            }
            ImGui::PushStyleColor(ImGuiCol_FrameBg, readyBoxBackground);
            {
                DisabledWithTooltip disabled(!isOwn, nullptr);
                if (ImGui::Checkbox("Ready", &ready))
                    actions.push_back(SetReadyAction{ready});
            }
            ImGui::PopStyleColor();
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleColor(styleColours);
    ImGui::PopStyleVar(styleVars);
    ImGui::PopID();
}
