/*
 * Draws the offline pages with Dear ImGui, one page per frame, picked by the alternative the
 * OfflinePages variant holds. drawOfflinePages bundles the fonts, banner, app state and action
 * list into a PageContext and calls the current page's draw function. Each draw function returns
 * the page to show next, or nothing to stay. Requests beyond moving between pages (full screen,
 * connecting, replaying, quitting, playing or skipping a tutorial) are appended to the action list
 * for the caller to carry out. Drawing itself changes only the current page and the replay page's
 * selection.
 */
#include "OfflinePages.h"

#include <algorithm>
#include <cstdint>

#include <SDL3/SDL_render.h>

#include "CredentialsSetupPage.h"
#include "Fonts.h"
#include "GameConfig.h"
#include "GameRecord.h"
#include "GameRegistry.h"
#include "GameResults.h"
#include "GameSettingsPanel.h"
#include "GameTitles.h"
#include "IAppState.h"
#include "ImGuiHelpers.h"
#include "LobbyMessages.h"
#include "Palette.h"
#include "Recording.h"
#include "TutorialProgress.h"

namespace {

// The references every page draw function needs for one frame; it owns none of them and lives only
// for one drawOfflinePages call.
struct PageContext {
    const Fonts& fonts;
    SDL_Texture* banner;
    IAppState& app;
    std::vector<UIAction>& actions;
};

using NextPage = std::optional<OfflinePage>;

void drawBanner(SDL_Texture* banner, float mostHeight)
{
    float width = 0.0f;
    float height = 0.0f;
    // A null texture, one whose size SDL cannot report, or one with a side of 0 or less draws
    // nothing, so bannerDrawSize never divides by zero.
    if (!banner || !SDL_GetTextureSize(banner, &width, &height) || width <= 0.0f || height <= 0.0f)
        return;
    ImVec2 size = bannerDrawSize(ImVec2(width, height), ImGui::GetMainViewport()->Size, mostHeight);
    // A size under one pixel high draws nothing rather than an empty image item, for example when
    // mostHeight is 0 and the scale becomes 0.
    if (size.y < 1.0f)
        return;
    // Centres the image horizontally in the main viewport.
    ImGui::SetCursorPosX((ImGui::GetMainViewport()->Size.x - size.x) * 0.5f);
    ImGui::Image(ImTextureRef(static_cast<ImTextureID>(reinterpret_cast<intptr_t>(banner))), size);
}

NextPage drawMainMenu(PageContext& context)
{
    NextPage next;
    placePageWindow();
    if (ImGui::Begin("MainMenu", nullptr, pageWindowFlags)) {
        // The banner leaves the rest of the menu the height it took in the previous frame, so that
        // every button stays in a small window; only a window too small for the buttons alone scrolls.
        ImGuiStorage* storage = ImGui::GetStateStorage();
        const ImGuiID menuHeightKey = ImGui::GetID("##menuHeight");
        // Example: a 720-high window with 8 of vertical padding and a menu 300 high in the
        // previous frame leaves 720 - 16 - 300 = 404 for the banner. In the first frame the stored
        // height is 0, so the banner may take nearly the whole window and the buttons fit from the
        // next frame on.
        const float bannerRoom = ImGui::GetWindowHeight() - 2.0f * ImGui::GetStyle().WindowPadding.y -
            storage->GetFloat(menuHeightKey, /*default_val=*/0.0f);
        drawBanner(context.banner, bannerRoom);
        const float menuTop = ImGui::GetCursorPosY();
        centredTextColored("Game client version %s", palette::orange, versionString(lobbyClientVersion).c_str());
        drawWebLink(WebLink::GettingStarted, lobbyClientVersion);
        centredSeparator(separatorFraction);

        if (centredButton("Toggle full screen mode", autoSize))
            context.actions.push_back(ToggleFullscreenAction{});
        if (centredButton("Glintmarch tutorial", autoSize))
            next = TutorialsPage{};
        if (centredButton("Credentials setup", autoSize))
            next = CredentialsSetupPage{};
        {
            // The disabled scope ends right after the button, so only Connect is greyed out while
            // no credentials file exists.
            DisabledWithTooltip disabled(!context.app.credentialsFileExists(),
                                         "Please setup credentials for connection");
            if (centredButton("Connect to server", autoSize))
                context.actions.push_back(ConnectAction{});
        }
        if (centredButton("Recording replay", autoSize)) {
            // Each time the page is entered, a refresh of the recordings is requested and the page
            // opens with no selection.
            context.actions.push_back(RefreshRecordingsAction{});
            next = RecordingReplayPage{-1};
        }
        if (centredButton("Quit to desktop", autoSize))
            context.actions.push_back(QuitAction{});
        // Stored after the last button, so the next frame's banner room accounts for every item
        // between menuTop and here.
        storage->SetFloat(menuHeightKey, ImGui::GetCursorPosY() - menuTop);
    }
    ImGui::End();
    return next;
}

TutorialState tutorialState(const TutorialProgress& progress, uint16_t index)
{
    auto it = progress.states.find(index);
    // An index with no stored state counts as NotDone.
    return it == progress.states.end() ? NotDone : it->second;
}

void drawTutorialEntry(uint16_t index, const IGame::TutorialInfo& tutorial, const TutorialProgress& progress,
                       std::vector<UIAction>& actions)
{
    TutorialState state = tutorialState(progress, index);
    int attempts = tutorialAttempts(progress, index);

    centredTextColored(tutorial.title, palette::grey);
    centredWrappedText(tutorial.goal.c_str());
    // Every entry has the same button labels.
    ImGui::PushID(index);
    centredWrappedText(tutorial.help.c_str());
    // The label follows the state: Play for a fresh tutorial, Retry when it was skipped or
    // attempted without being completed, and Play again when it was completed. Skipped and
    // Completed take precedence over the attempt count.
    const char* label = "Play";
    if (state == Skipped) {
        centredTextColored("Skipped", palette::orange);
        label = "Retry";
    } else if (state == Completed) {
        centredTextColored("Completed", palette::green);
        label = "Play again";
    } else if (attempts > 0) {
        label = "Retry";
    }
    if (centredButton(label, autoSize))
        actions.push_back(PlayTutorialAction{index});
    // Skip appears only for a tutorial that was attempted and is neither completed nor skipped;
    // the short-circuit keeps the button from being created otherwise.
    if (state == NotDone && attempts > 0 && centredButton("Skip", autoSize))
        actions.push_back(SkipTutorialAction{index});
    ImGui::PopID();
    centredSeparator(separatorFraction);
}

NextPage drawTutorialList(PageContext& context)
{
    WindowEndGuard page = beginPage(context.fonts, "Glintmarch Tutorial");
    if (!page.isOpen())
        return std::nullopt;
    const IGame& game = *context.app.games().lookup(glintmarchTitle);
    const TutorialProgress& progress = context.app.tutorialProgress();
    // Tutorials are indexed from 0 to tutorialCount() - 1; each index is also the entry's ImGui id
    // and travels in its play and skip actions.
    for (uint16_t i = 0; i < game.tutorialCount(); ++i)
        drawTutorialEntry(i, game.tutorialInfo(i), progress, context.actions);
    ImGui::Spacing();
    // The switch takes effect in the next frame; the list drawn in this frame stays as drawn.
    if (centredButton("Return to main menu", autoSize))
        return MainMenuPage{};
    return std::nullopt;
}

void drawRecordingDetails(IAppState& app, int selected)
{
    const std::vector<GameRecord>& records = app.recordingRecords();
    // Any selection outside the records, including the -1 of no selection, shows a prompt instead.
    if (selected < 0 || selected >= static_cast<int>(records.size())) {
        ImGui::TextUnformatted("Select a game to show details");
        return;
    }
    const GameRecord& record = records[selected];
    // A configuration that does not decode in full shows what was read.
    GameConfig config;
    decodeGameConfig(record.gameConfig, config);
    drawGameSettingsPanel(*app.games().lookup(config.gameName), config);
    drawResultDetails(app, config.gameName, nullptr, record);
}

// Splits the available region into two side-by-side halves: the list and its buttons on the left,
// the selected record's details on the right. The selection is the page's own field, taken by
// reference, so a row picked in the table persists across frames until the page changes.
NextPage drawRecordingReplay(PageContext& context, int& selected)
{
    WindowEndGuard page = beginPage(context.fonts, "Recording Replay");
    if (!page.isOpen())
        return std::nullopt;
    NextPage next;
    ImVec2 available = ImGui::GetContentRegionAvail();
    ImVec2 half(available.x * 0.5f, available.y);

    // The colour is popped right after BeginChild, so only the list child's background is
    // transparent.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, palette::transparent);
    bool listVisible = ImGui::BeginChild("GameResultsList", half);
    ImGui::PopStyleColor();
    if (listVisible) {
        ImGui::Spacing();
        const std::vector<GameRecord>& records = context.app.recordingRecords();
        if (records.empty()) {
            ImGui::TextUnformatted("No compatible recordings found");
        } else {
            // The buttons below, in the page's font, stay whole however long the list is.
            const float room = ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeightWithSpacing();
            pushFont(context.fonts, smallFontEntry);
            FontGuard font;
            drawGameResultsTable(
                records.size(), [&](std::size_t row) -> const GameRecord& { return records[row]; }, selected, room);
        }
        {
            // Replay is enabled only for a selection that indexes the loaded recordings; the
            // action carries that index.
            bool replayable = selected >= 0 && selected < static_cast<int>(context.app.recordings().size());
            DisabledWithTooltip disabled(!replayable, "Please select a game to replay");
            if (ImGui::Button("Replay"))
                context.actions.push_back(ReplayRecordingAction{selected});
        }
        ImGui::SameLine();
        if (ImGui::Button("Back to main menu"))
            next = MainMenuPage{};
    }
    // EndChild is called whether or not BeginChild returned true, as ImGui requires.
    ImGui::EndChild();

    ImGui::SameLine();
    // A height of 0 makes the details child fill the rest of the available height.
    if (ImGui::BeginChild("GameResultsDetails", ImVec2(half.x, 0.0f))) {
        ImGui::Spacing();
        ImGui::Indent();
        drawRecordingDetails(context.app, selected);
    }
    ImGui::EndChild();
    return next;
}

}  // namespace

int tutorialAttempts(const TutorialProgress& progress, uint16_t index)
{
    auto it = progress.attempts.find(index);
    // An index with no stored count reads as 0.
    return it == progress.attempts.end() ? 0 : it->second;
}

ImVec2 bannerDrawSize(ImVec2 banner, ImVec2 viewport, float mostHeight)
{
    // The smallest of the three scales keeps all three limits at once. Example: a 1000x400 banner
    // in a 1280x720 viewport with 300 of room gives scales 1.28, 1.17 and 0.75, so it is drawn at
    // 750x300.
    float scale = std::min({viewport.x / banner.x, 0.65f * viewport.y / banner.y, mostHeight / banner.y});
    // A negative room makes the scale negative, and this clamps it to 0.
    scale = std::max(scale, 0.0f);
    return ImVec2(banner.x * scale, banner.y * scale);
}

void drawOfflinePages(const Fonts& fonts, OfflinePages& pages, SDL_Texture* banner, IAppState& app,
                      std::vector<UIAction>& actions)
{
    PageContext context{fonts, banner, app, actions};
    OfflinePage& page = pages.page();
    NextPage next;
    // The alternatives are tested in turn. The replay page passes its selection by reference, so
    // the table changes it in place.
    if (std::holds_alternative<MainMenuPage>(page))
        next = drawMainMenu(context);
    else if (std::holds_alternative<TutorialsPage>(page))
        next = drawTutorialList(context);
    else if (auto* replay = std::get_if<RecordingReplayPage>(&page))
        next = drawRecordingReplay(context, replay->selectedRecording);
    else if (std::holds_alternative<CredentialsSetupPage>(page))
        next = drawCredentialsSetup(fonts, app, pages.credentialsText(), actions);
    // Only a page of another kind replaces the current one. A returned page of the same kind
    // leaves the current value, with its state, as it is. The assignment comes after drawing, so
    // each frame is drawn entirely with the page it began with.
    if (next && next->index() != page.index())
        page = *next;
}
