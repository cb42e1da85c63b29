// Lobby screen cost per frame: the desktop user interface draws the lobby's "Rooms and
// players" tab from a lobby state of 20 and of 20,000 rooms (the size of a 2 MB
// LOBBY_STATE), at the top of the list and scrolled to its end, and the "Game results" tab
// over as many records, in a 1280 x 720 window on SDL's dummy video driver; then the rooms
// tab of 20 rooms where the own player and a room member carry 4 MB names, which every
// frame cuts to fit. Every frame
// is timed in CPU time of this thread: the user interface's draw alone, and the whole
// frame with Dear ImGui's render and the SDL renderer's drawing. Run from the source folder
// (the font is read from data/):
//   build/LobbyScreenBench [frames per case, default 300]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "../tests/support/FakeAppState.h"
#include "AllGames.h"
#include "Fonts.h"
#include "GameConfig.h"
#include "GameResult.h"
#include "IGame.h"
#include "SDL3App.h"
#include "UI.h"

namespace {

constexpr double targetMillis = 2.0;

double threadCpuMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

PlayerId idOf(std::size_t player)
{
    PlayerId id(8, 0);
    for (std::size_t b = 0; b < 8; ++b)
        id[b] = static_cast<uint8_t>(player >> (8 * (b % 4)));
    id[7] = 0x42;
    return id;
}

std::vector<uint8_t> resultBlob()
{
    GameResult result;
    result.frame = 10800;
    result.teamScores = {{42, -900000}, {17, -400000}};
    result.stateChecksum = 0x418F7EDF0631EC91;
    return encodeGameResult(result);
}

// A lobby of the given number of rooms, each with two members and a description, in
// turn a co-op challenge, a friendly game and a ranked match, a tenth of them running;
// as many finished games; and a hundred players in no room. With `longName` bytes, the
// first player (the own one) and the first room's first member are named by that many
// 'W's, the widest letter, in the lobby only: the game records keep short names.
void fillLobby(FakeAppState& app, std::size_t rooms, std::size_t longName)
{
    const IGame& glintmarch = *app.registry.lookup("Glintmarch");
    std::vector<std::vector<uint8_t>> configs;
    for (std::size_t kind = 0; kind < 3; ++kind) {
        GameConfig config;
        if (kind == 0)
            config.type = GameType(std::in_place_index<coopChallengeType>, 1);
        else if (kind == 1)
            config.type = gameTypeFromSettings(glintmarch.makeDefaultSettings());
        else
            config.type = GameType(std::in_place_index<rankedMatchType>, 0);
        config.minPlayers = 1;
        config.maxPlayers = 4;
        configs.push_back(encodeGameConfig(config));
    }

    app.lobby = LobbyState{};
    app.serverRecords.clear();
    std::vector<PlayerInfo> names;
    auto addPlayer = [&](int16_t room) {
        const std::size_t number = app.lobby.players.size();
        app.lobby.players.push_back(PlayerRecord{idOf(number), room});
        names.push_back({idOf(number), "Player " + std::to_string(number), number % 7 == 0});
        return static_cast<uint16_t>(number);
    };
    constexpr std::size_t idlePlayers = 100;
    for (std::size_t i = 0; i < idlePlayers; ++i)
        addPlayer(-1);
    for (std::size_t r = 0; r < rooms; ++r) {
        RoomRecord room;
        room.description = "Room of players " + std::to_string(2 * r) + " and " + std::to_string(2 * r + 1);
        room.maxPlayers = 4;
        room.gameConfig = configs[r % configs.size()];
        const int16_t roomField = r <= INT16_MAX ? static_cast<int16_t>(r) : int16_t{-2};
        room.members = {addPlayer(roomField), addPlayer(roomField)};
        room.requestedSlot = {-1, 1};
        room.assignedSlot = {0, 1};
        room.ready = {true, r % 2 == 0};
        if (r % 10 == 0)
            room.runningGame = RunningGameState{};
        app.lobby.rooms.push_back(room);

        GameRecord record;
        record.gameConfig = room.gameConfig;
        record.completed = r % 10 != 0;
        record.time = 1700000000000 + r * 60000;
        record.ids = {idOf(2 * r), idOf(2 * r + 1)};
        record.names = {names[2 * r].name, names[2 * r + 1].name};
        record.slots = {0, 1};
        record.reportedResults = {resultBlob(), record.completed ? resultBlob() : std::vector<uint8_t>{}};
        app.serverRecords.push_back(std::move(record));
    }
    if (longName > 0) {
        names.front().name = std::string(longName, 'W');
        if (rooms > 0)
            names[idlePlayers].name = names.front().name;
    }
    app.directory.update(names);
}

ImGuiWindow* windowNamed(const char* part)
{
    for (ImGuiWindow* window : GImGui->Windows)
        if (std::string(window->Name).find(part) != std::string::npos)
            return window;
    return nullptr;
}

struct Figures {
    double drawMean = 0;
    double drawMax = 0;
    double frameMean = 0;
    double frameMax = 0;
};

// Draws frames until the layout has settled, applies the scroll, then times frames.
Figures timeFrames(SDL3App& app, UI& ui, FakeAppState& state, int frames, const char* scrolled)
{
    std::vector<UIAction> actions;
    auto frame = [&](double& drawMillis, double& frameMillis) {
        const double start = threadCpuMillis();
        app.beginFrame({0.0f, 0.0f, 0.0f});
        const double drawStart = threadCpuMillis();
        ui.draw(state, nullptr, actions);
        drawMillis = threadCpuMillis() - drawStart;
        app.endFrame();
        frameMillis = threadCpuMillis() - start;
        actions.clear();
    };
    double draw = 0;
    double whole = 0;
    for (int i = 0; i < 5; ++i)
        frame(draw, whole);
    if (scrolled) {
        ImGuiWindow* window = windowNamed(scrolled);
        if (!window) {
            std::fprintf(stderr, "no window %s to scroll\n", scrolled);
            std::exit(1);
        }
        ImGui::SetScrollY(window, window->ScrollMax.y);
        for (int i = 0; i < 3; ++i)
            frame(draw, whole);
    }
    Figures figures;
    for (int i = 0; i < frames; ++i) {
        frame(draw, whole);
        figures.drawMean += draw / frames;
        figures.frameMean += whole / frames;
        figures.drawMax = std::max(figures.drawMax, draw);
        figures.frameMax = std::max(figures.frameMax, whole);
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    SDL3App app("Brassvale bench", /*width=*/1280, /*height=*/720, /*noVsync=*/true, /*resizable=*/false);
    auto fonts = std::make_shared<Fonts>(/*mobile=*/false, /*displayScale=*/1.0f);
    ImGui::GetIO().FontDefault = fonts->fonts.at(1);
    UI ui(fonts);

    FakeAppState state;
    state.registry = makeGameRegistry();
    state.appMode = Lobby;
    state.loggedIn = true;

    struct Case {
        std::size_t rooms;
        const char* tab;
        const char* scrolled;  // the list scrolled to its end
        std::size_t longName;  // bytes of the two long names; none when 0
    };
    constexpr std::size_t fourMegabytes = 4 * 1024 * 1024;
    const Case cases[] = {
        {20, "Rooms and players", nullptr, 0},
        {20000, "Rooms and players", nullptr, 0},
        {20000, "Rooms and players", "ServerOverview", 0},
        {20, "Game results", nullptr, 0},
        {20000, "Game results", nullptr, 0},
        {20000, "Game results", "GameResultsTable", 0},
        {20, "Rooms and players", nullptr, fourMegabytes},
    };
    bool met = true;
    std::printf("%-20s %7s %-8s %9s %24s %24s\n", "tab", "rooms", "list", "long name", "UI draw mean/max (ms)",
                "whole frame mean/max (ms)");
    for (const Case& c : cases) {
        fillLobby(state, c.rooms, c.longName);
        state.ownPlayer = 0;
        // Choose the tab with a click as a player would, then let the layout settle.
        std::vector<UIAction> actions;
        for (int i = 0; i < 3; ++i) {
            app.beginFrame({0.0f, 0.0f, 0.0f});
            ui.draw(state, nullptr, actions);
            if (ImGuiTabBar* bar = ImGui::GetCurrentContext()->TabBars.GetByIndex(0))
                for (ImGuiTabItem& tab : bar->Tabs)
                    if (std::string(ImGui::TabBarGetTabName(bar, &tab)) == c.tab)
                        bar->NextSelectedTabId = tab.ID;
            app.endFrame();
        }
        Figures f = timeFrames(app, ui, state, frames, c.scrolled);
        met = met && f.drawMean <= targetMillis;
        std::printf("%-20s %7zu %-8s %9zu %11.3f / %-10.3f %11.3f / %-10.3f\n", c.tab, c.rooms,
                    c.scrolled ? "end" : "top", c.longName, f.drawMean, f.drawMax, f.frameMean, f.frameMax);
    }
    std::printf("target: UI draw at most %.1f ms a frame: %s\n", targetMillis, met ? "met" : "missed");
    return met ? 0 : 1;
}
