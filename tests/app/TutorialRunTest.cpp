#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "AppDriver.h"
#include "Fonts.h"
#include "GameResult.h"
#include "IAppState.h"
#include "IRunningGame.h"
#include "MainLoopContext.h"
#include "SDL3App.h"
#include "TempDir.h"
#include "TutorialProgress.h"
#include "UI.h"

namespace {

// One scripted click: given at the first frame from `fromFrame` on at which it reaches a
// marchling, so that a script never spends an order on nobody.
struct ScriptedOrder {
    uint32_t fromFrame;
    std::string order;
};

// Plays one tutorial as a player would: starts it from the main menu, gives the scripted
// orders, and leaves once a marchling is out or the game is over.
class TutorialDriver : public AppDriver {
public:
    TutorialDriver(uint16_t tutorial, std::vector<ScriptedOrder> script)
        : tutorial_(tutorial), script_(std::move(script))
    {
    }

    void observe(IAppState&) override {}

    void chooseActions(IAppState& app, std::vector<UIAction>& actions) override
    {
        if (!app.isInGame()) {
            if (!started_) {
                started_ = true;
                actions.push_back(PlayTutorialAction{tutorial_});
            }
            return;
        }
        if (left_)
            return;
        const uint32_t frame = app.currentFrame();
        if (given_ < script_.size() && frame >= script_[given_].fromFrame &&
            app.evaluateCondition("order_applies " + script_[given_].order)) {
            actions.push_back(InjectOrderAction{script_[given_].order});
            ++given_;
        }
        GameResult result;
        app.runningGame()->result(result);
        const bool scored = !result.teamScores.empty() && !result.teamScores[0].empty() && result.teamScores[0][0] > 0;
        if (scored || app.isGameOver()) {
            left_ = true;
            leftAtFrame_ = frame;
            leftWithScore_ = scored;
            actions.push_back(ReturnToLobbyAction{});
        }
    }

    bool left() const { return left_; }
    size_t ordersGiven() const { return given_; }
    uint32_t leftAtFrame() const { return leftAtFrame_; }
    bool leftWithScore() const { return leftWithScore_; }

private:
    uint16_t tutorial_;
    std::vector<ScriptedOrder> script_;
    size_t given_ = 0;
    bool started_ = false;
    bool left_ = false;
    uint32_t leftAtFrame_ = 0;
    bool leftWithScore_ = false;
};

struct TutorialCase {
    const char* name;
    uint16_t index;
    std::vector<ScriptedOrder> script;
    bool completes;
};

std::ostream& operator<<(std::ostream& out, const TutorialCase& c)
{
    return out << c.name;
}

class TutorialRunTest : public ::testing::TestWithParam<TutorialCase> {
protected:
    static constexpr int frameLimit = 3000;
};

TEST_P(TutorialRunTest, ScriptedPlayEndsTheRunAndRecordsTheOutcome)
{
    const TutorialCase& c = GetParam();
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    auto app = std::make_shared<SDL3App>("Brassvale test", 640, 480, true, false, BRASSVALE_SOURCE_DIR "/data/");
    auto fonts = std::make_shared<Fonts>(false, 1.0f, BRASSVALE_SOURCE_DIR "/data/");
    TempDir dataDirectory;
    TutorialDriver driver(c.index, c.script);
    std::unique_ptr<MainLoopContext> context = MainLoopContext::create(
        app, fonts, std::make_unique<UI>(fonts), "127.0.0.1", 6567, nullptr, dataDirectory.string(), "", &driver, true);

    int frames = 0;
    while (frames < frameLimit && !(driver.left() && context->view().mode() == Offline)) {
        context->runOneFrame();
        ++frames;
    }

    ASSERT_LT(frames, frameLimit) << "the run did not end";
    EXPECT_EQ(context->view().mode(), Offline);
    EXPECT_EQ(driver.ordersGiven(), c.script.size());
    EXPECT_EQ(driver.leftWithScore(), c.completes) << "left at frame " << driver.leftAtFrame();
    TutorialProgress progress = loadTutorialProgress(dataDirectory.string());
    EXPECT_EQ(progress.attempts[c.index], 1);
    EXPECT_EQ(progress.states.count(c.index) ? progress.states.at(c.index) : NotDone,
              c.completes ? Completed : NotDone);
}

INSTANTIATE_TEST_SUITE_P(
    Tutorials, TutorialRunTest,
    ::testing::Values(
        // The trough's floor is a thin slab over the exit's cave.
        TutorialCase{"DigDownSolved", 0, {{0, "784,400 dig_down"}}, true},
        // Without an order the marchling paces the trough until the time runs out.
        TutorialCase{"DigDownWithoutOrdersTimesOut", 0, {}, false},
        // The first marchling, still falling, digs through the soil plug once it walks into it.
        TutorialCase{"DigSidewaysSolved", 1, {{0, "850,700 dig_sideways blocked right"}}, true},
        // Cliff edge into thicket A, A's edge into thicket B, B's edge out over the island.
        TutorialCase{"BridgesSolved",
                     2,
                     {{0, "560,600 bridge falling"}, {520, "750,665 bridge falling"}, {800, "870,710 bridge falling"}},
                     true},
        // A ramp from each pit wall in turn, the last one up onto the plateau.
        TutorialCase{"PitSolved",
                     3,
                     {{290, "720,288 bridge turned right"},
                      {680, "740,295 bridge turned left"},
                      {1000, "746,337 bridge turned right"}},
                     true}),
    [](const ::testing::TestParamInfo<TutorialCase>& info) { return std::string(info.param.name); });

}  // namespace
