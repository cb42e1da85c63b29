#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "AppFixture.h"
#include "FakeClock.h"
#include "FatalErrorScreen.h"
#include "Fonts.h"

namespace {

class FatalErrorScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = makeHeadlessApp(data);
        fonts = std::make_unique<Fonts>(/*mobile=*/false, /*displayScale=*/1.0f, data.folder().c_str());
    }

    // Runs one frame with the mouse at pos, pressed or not.
    template <typename Draw>
    void frame(Draw draw, ImVec2 mouse = ImVec2(-1, -1), bool down = false)
    {
        runAppFrame(*app, draw, mouse, down);
    }

    TestDataFolder data;
    std::shared_ptr<SDL3App> app;
    std::unique_ptr<Fonts> fonts;
};

void pushQuit()
{
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    ASSERT_TRUE(SDL_PushEvent(&quit));
}

// Closes the window in every pause of the screen it paces, so that a screen shown in error
// ends too.
class ClosingClock : public FakeClock {
public:
    void sleepMilliseconds(long long milliseconds) override
    {
        FakeClock::sleepMilliseconds(milliseconds);
        pushQuit();
    }
};

TEST_F(FatalErrorScreenTest, FatalErrorScreenReportsExit)
{
    bool exited = false;
    auto draw = [&] { exited = drawFatalError(*fonts, "Lost connection to server"); };
    frame(draw);
    ImGuiWindow* scroll = nullptr;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (std::string(window->Name).find("ErrorScroll") != std::string::npos)
            scroll = window;
    ASSERT_NE(scroll, nullptr);
    ImGuiID exitId = scroll->GetID("Exit");
    // Find the button by moving the pointer down the middle of the screen.
    ImVec2 over(-1, -1);
    for (float y = 0; y < 480 && over.y < 0; y += 4) {
        frame(draw, ImVec2(320, y));
        if (ImGui::GetCurrentContext()->HoveredId == exitId)
            over = ImVec2(320, y);
    }
    ASSERT_GE(over.y, 0) << "no Exit button found";
    frame(draw, over, true);
    EXPECT_FALSE(exited);
    frame(draw, over, false);
    EXPECT_TRUE(exited);
}

TEST_F(FatalErrorScreenTest, FatalErrorScreenEndsWithTheWindowAndPacesThroughItsClock)
{
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    ASSERT_TRUE(SDL_PushEvent(&quit));
    FakeClock clock;
    runFatalErrorScreen(*app, *fonts, clock, "Lost connection to server");
    EXPECT_EQ(clock.sleeps, std::vector<long long>{1});
}

// A quit asked for before the error ends the program at once with the error on the error
// stream; without one the screen shows it until the window is closed.
TEST_F(FatalErrorScreenTest, AQuitAskedForBeforeTheErrorIsHonouredWithoutTheScreen)
{
    enum class Quit { TakenByTheFailingFrame, StillQueued, None };
    struct Case {
        const char* name;
        Quit quit;
        bool printed;
        std::vector<long long> sleeps;  // one a frame of the screen
    };
    const Case cases[] = {
        {"taken by the failing frame", Quit::TakenByTheFailingFrame, true, {}},
        {"still queued", Quit::StillQueued, true, {}},
        {"none: a frame, then the close and its frame", Quit::None, false, {1, 1}},
    };
    const std::string message = "Failed to open file: credentials.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fonts.reset();
        app.reset();
        app = makeHeadlessApp(data);
        fonts = std::make_unique<Fonts>(/*mobile=*/false, /*displayScale=*/1.0f, data.folder().c_str());
        if (c.quit != Quit::None)
            pushQuit();
        if (c.quit != Quit::StillQueued) {
            bool quit = false;
            app->processEvents([](const SDL_Event&) {}, quit);
            ASSERT_EQ(quit, c.quit == Quit::TakenByTheFailingFrame);
        }
        std::ostringstream errors;
        ClosingClock clock;
        reportFatalError(*app, *fonts, clock, message, errors);
        EXPECT_EQ(errors.str(), c.printed ? message + "\n" : "");
        EXPECT_EQ(clock.sleeps, c.sleeps);
    }
}

}  // namespace
