/*
 * Draws the ImGui windows over a running game: the connection status, the results box once the
 * game is over and a waiting notice during stalls. drawGameOverlays is the entry point. It turns
 * per-player disconnect flags into per-slot flags and draws the status window every frame. After
 * that it draws either the winner box, once the game is finished after its delay, or the waiting
 * notice when the stall count passes a threshold. The centred boxes share placement and style
 * helpers, whose pushes must be popped after ImGui::End. Buttons append their actions to the
 * caller's list and do nothing else.
 */
#include "GameOverlays.h"

#include <algorithm>
#include <numeric>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "Fonts.h"
#include "IGame.h"
#include "IRunningGame.h"
#include "ImGuiHelpers.h"
#include "Palette.h"
#include "TeamColours.h"

namespace {

constexpr ImVec4 overlayBackground(0.0f, 0.0f, 0.0f, 0.9f);
constexpr ImVec4 noWinnerBorder(0.4f, 0.4f, 0.4f, 1.0f);
constexpr ImVec4 waitingRed(0.8f, 0.2f, 0.2f, 1.0f);
// The centred boxes: rounded, roomy, with a heavy border.
constexpr float boxRounding = 15.0f;
constexpr ImVec2 boxPadding(40.0f, 40.0f);
constexpr float boxBorderSize = 3.0f;
constexpr ImVec2 topCentrePivot(0.5f, 0.0f);
constexpr ImVec2 bottomCentrePivot(0.5f, 1.0f);
constexpr ImVec2 bottomRightPivot(1.0f, 1.0f);

// Stalls before the waiting notice shows; the first frames of a game wait for every
// client's first orders, so they are allowed longer.
constexpr int stallFramesBeforeNotice = 60;
constexpr int stallFramesBeforeNoticeAtStart = 180;

// Centred on the display, or lower where a game's heads-up window on the top edge would cover it.
void placeCentred(const char* windowName)
{
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, centredClearOfTopWindows(windowName)), ImGuiCond_Always,
                            topCentrePivot);
    ImGui::SetNextWindowSize(autoSize, ImGuiCond_Always);
}

// The centred boxes' look; the caller pushes the border colour, if any, itself.
void pushCentredBoxStyle()
{
    // Pushes one colour and three style vars; popCentredBoxStyle pops exactly those counts, so any
    // change here must change it too.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, overlayBackground);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, boxRounding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, boxPadding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, boxBorderSize);
}

void popCentredBoxStyle()
{
    ImGui::PopStyleVar(/*count=*/3);
    ImGui::PopStyleColor();
}

// Inside a centred box: where the display has no room for the box below a game's heads-up bar,
// it covers the bar rather than hiding behind it (a window with the page-window flags stays
// behind every window older than itself).
void keepBoxInFront()
{
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

}  // namespace

// std::vector's operator< compares element by element. For example {3,1} lists before {3}, which
// lists before {2,9}.
bool orderTeamsForWinnerOverlay(const std::vector<std::vector<int64_t>>& teamScores, std::size_t a, std::size_t b)
{
    return teamScores[b] < teamScores[a];
}

std::vector<std::size_t> teamsInWinnerOrder(const std::vector<std::vector<int64_t>>& teamScores)
{
    std::vector<std::size_t> order(teamScores.size());
    // Starting from 0..n-1 and sorting stably keeps tied teams in ascending index order.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return orderTeamsForWinnerOverlay(teamScores, a, b); });
    return order;
}

void drawGameOverlays(const Fonts& fonts, IRunningGame* game, const std::vector<uint16_t>& slots, uint16_t localPlayer,
                      const std::vector<bool>& disconnected, int stalledFrames, std::vector<UIAction>& actions,
                      bool mobile)
{
    // Indexed by map slot, not by player; a slot outside the four flags is never marked.
    std::array<bool, 4> slotDisconnected{};
    // Starts true, so a lone local player, or an empty disconnected list, counts as everybody else
    // having gone.
    bool allOthersDisconnected = true;
    for (std::size_t i = 0; i < disconnected.size(); ++i) {
        // A player with no entry in slots marks no slot at all.
        if (disconnected[i] && i < slots.size() && slots[i] < slotDisconnected.size())
            slotDisconnected[slots[i]] = true;
        // The local player's own flag never matters here.
        if (i != localPlayer && !disconnected[i])
            allOthersDisconnected = false;
    }

    int playerCount = static_cast<int>(slots.size());
    bool finishedAfterDelay = game->isFinishedAfterDelay();
    // Drawn every frame, before either centred box.
    drawConnectionStatus(fonts, slotDisconnected, playerCount, finishedAfterDelay, game->isFinished(),
                         allOthersDisconnected, actions, mobile);

    // Once the game is finished after its delay, the results take over and stalls are no longer
    // checked.
    if (finishedAfterDelay) {
        GameResult result;
        game->result(result);
        drawWinnerOverlay(fonts, game, slots, result, mobile, actions);
        return;
    }
    // Within the first delayFrames frames the notice waits for 181 stalled frames, and after that
    // for 61. For example, 100 stalled frames at frame 5 show nothing, but at frame 500 they show
    // the notice.
    int threshold =
        game->currentFrame() <= game->delayFrames() ? stallFramesBeforeNoticeAtStart : stallFramesBeforeNotice;
    if (stalledFrames > threshold)
        drawWaitingOverlay(fonts, playerCount > 1);
}

void drawLocalGameOverlays(const Fonts& fonts, IRunningGame* game, const std::vector<uint16_t>& slots,
                           uint16_t localPlayer, std::vector<UIAction>& actions, bool mobile)
{
    // Every player is marked connected and the stall count is 0, so the waiting notice never
    // shows.
    drawGameOverlays(fonts, game, slots, localPlayer, std::vector<bool>(slots.size(), false), 0, actions, mobile);
}

void drawConnectionStatus(const Fonts& fonts, const std::array<bool, 4>& slotDisconnected, int playerCount,
                          bool finishedAfterDelay, bool finished, bool allOthersDisconnected,
                          std::vector<UIAction>& actions, bool mobile)
{
    bool anyDisconnected = std::find(slotDisconnected.begin(), slotDisconnected.end(), true) != slotDisconnected.end();
    // After the end, the window is drawn only while somebody is disconnected, and even then its
    // content is skipped at 431.
    if (!anyDisconnected && finishedAfterDelay)
        return;

    const ImGuiIO& io = ImGui::GetIO();
    // Mobile anchors the window to the bottom edge's centre, and desktop to the bottom-right
    // corner.
    if (mobile)
        ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y), ImGuiCond_Always, bottomCentrePivot);
    else
        ImGui::SetNextWindowPos(io.DisplaySize, ImGuiCond_Always, bottomRightPivot);
    ImGui::SetNextWindowSize(autoSize, ImGuiCond_Always);
    // Pushed before Begin so that it tints this window. The pop at 455 tests the same flag so that
    // the two stay paired.
    if (anyDisconnected)
        ImGui::PushStyleColor(ImGuiCol_WindowBg, disconnectedBackground);
    bool open = ImGui::Begin("##ConnectionStatus", nullptr, pageWindowFlags);
    if (open && !finishedAfterDelay) {
        if (anyDisconnected) {
            centredTextColored("Disconnected:", palette::white);
            for (std::size_t s = 0; s < slotDisconnected.size(); ++s)
                if (slotDisconnected[s])
                    centredTextColored(std::string(teamColours[s].name), teamColourVec(s));
        } else {
            pushFont(fonts, smallFontEntry);
            FontGuard font;
            centredTextColored(playerCount > 1 ? "All players connected" : "Single player", palette::white);
        }

        // Finished but still inside the delay: only an abort is offered. With every other player
        // gone the game can be ended; otherwise it can only be abandoned.
        if (finished) {
            centredTextColored("(Game is ending)", palette::white);
            if (centredButton("Abort game now", autoSize))
                actions.push_back(AbandonGameAction{});
        } else if (allOthersDisconnected) {
            if (centredButton("End game now", autoSize))
                actions.push_back(EndGameNowAction{});
        } else if (centredButton("Abandon game", autoSize)) {
            actions.push_back(AbandonGameAction{});
        }
    }
    // End is called whether or not Begin returned true, as ImGui requires.
    ImGui::End();
    if (anyDisconnected)
        ImGui::PopStyleColor();
}

void drawWinnerOverlay(const Fonts& fonts, IRunningGame* game, std::vector<uint16_t> slots, const GameResult& result,
                       bool brief, std::vector<UIAction>& actions)
{
    const auto& scores = result.teamScores;
    std::vector<std::size_t> order = teamsInWinnerOrder(scores);
    // A winner needs at least two teams and a strict lead. For example, scores {5} and {5} tie,
    // and a single team never wins.
    bool hasWinner = order.size() >= 2 && scores[order[1]] < scores[order[0]];
    std::size_t teamCount = scores.size();
    std::size_t playerCount = slots.size();

    const char* const windowName = "WinnerOverlay";
    placeCentred(windowName);
    pushCentredBoxStyle();
    // The border takes the winning team's colour; a tie gets grey.
    ImGui::PushStyleColor(ImGuiCol_Border, hasWinner ? teamColourVec(order[0]) : noWinnerBorder);
    if (ImGui::Begin(windowName, nullptr, pageWindowFlags)) {
        keepBoxInFront();
        {
            pushFont(fonts, titleFontEntry);
            FontGuard font;
            centredTextColored("Game Over", palette::white);
        }
        centredSeparator(separatorFraction);
        centredTextColored("Results", palette::white);
        {
            pushFont(fonts, smallFontEntry);
            FontGuard font;
            // Fewer teams than players means players share teams; for example, 4 players in 2
            // teams.
            bool teamGame = teamCount < playerCount;
            for (std::size_t t : order) {
                ImVec4 colour = teamColourVec(t);
                centredTextColored("%s:", colour, teamColour(t).name);
                centredTextColored(game->game()->scoreText(scores[t], teamGame, brief), colour);
            }
        }
        // The winner line is left out for a single player or a single team.
        if (playerCount > 1 && teamCount != 1) {
            centredSeparator(separatorFraction);
            if (hasWinner)
                centredTextColored("Winner: %s!", teamColourVec(order[0]), teamColour(order[0]).name);
            else
                centredTextColored("Tied game!", palette::white);
        }
        centredSeparator(separatorFraction);
        if (centredButton("Return to lobby", autoSize))
            actions.push_back(ReturnToLobbyAction{});
    }
    // Pops run in the reverse order of the pushes: the border colour pushed at 471 first, then the
    // box style.
    ImGui::End();
    ImGui::PopStyleColor();
    popCentredBoxStyle();
}

void drawWaitingOverlay(const Fonts& fonts, bool multiplayer)
{
    const char* const windowName = "WaitingForPlayersOverlay";
    placeCentred(windowName);
    pushCentredBoxStyle();
    if (ImGui::Begin(windowName, nullptr, pageWindowFlags)) {
        keepBoxInFront();
        pushFont(fonts, titleFontEntry);
        FontGuard font;
        // Only one player means the stall can only come from the server side.
        centredTextColored(multiplayer ? "Waiting for players" : "Waiting for server", waitingRed);
    }
    ImGui::End();
    popCentredBoxStyle();
}
