/*
 * Checks that the game settings panel, drawn in a pane 300 pixels wide, wraps a long setting
 * description and a long challenge name inside the pane and keeps both texts whole. It draws the
 * panel once for the default settings type and once for the last co-op challenge. Each time it
 * joins the wrapped lines with spaces and then looks for each expected line in the result.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "GameBuilders.h"
#include "GameConfig.h"
#include "GameSettingsPanel.h"
#include "GameType.h"
#include "ImGuiTestFrame.h"
#include "ScriptedRunningGame.h"
#include "SettingDescriptor.h"

using ::testing::HasSubstr;

namespace {

// A game whose setting is described at length and whose challenge has a long name.
class WordyGame : public ScoreTextGame {
public:
    WordyGame()
    {
        // The "60" that the expected setting line ends with comes from this setting.
        settingDescriptors_.push_back(
            numberSetting("Penalty", 0, 100, 60, "Tail loss on bounce (up to world pixels, speed dependent)"));
        coopChallenges_.push_back(
            challengeOnMap("Survive the whole round with a tail length of at least 170", /*players=*/1, "B"));
    }
};

TEST(GameSettingsPanelTest, LongLinesWrapInsideANarrowPaneAndKeepTheirValues)
{
    ImGuiTestFrame ui;
    const std::shared_ptr<IGame> game = std::make_shared<WordyGame>();
    const std::string setting = "Tail loss on bounce (up to world pixels, speed dependent): 60";
    struct Case {
        GameType type;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {gameTypeFromSettings(game->makeDefaultSettings()), {setting}},
        {coopChallenge(static_cast<int32_t>(game->coopChallenges().size()) - 1),
         {setting, "Challenge description: Survive the whole round with a tail length of at least 170"}},
    };
    for (const Case& c : cases) {
        GameConfig config;
        config.gameName = game->name();
        config.type = c.type;
        const std::string text = ui.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(300, 700));
            ImGui::Begin("Pane", nullptr, ImGuiWindowFlags_NoSavedSettings);
            drawGameSettingsPanel(*game, config);
            ImGui::End();
        });
        // The wrapped lines read as the whole lines again when joined.
        std::string joined;
        for (const std::string& line : ImGuiTestFrame::lines(text))
            joined += line + " ";
        SCOPED_TRACE(joined);
        // Fails if any item of the pane reaches past its right edge, that is, if a line was not
        // wrapped.
        ImGuiTestFrame::expectNothingPastRightEdge("Pane");
        for (const std::string& line : c.shown)
            EXPECT_THAT(joined, HasSubstr(line));
    }
}

}  // namespace
