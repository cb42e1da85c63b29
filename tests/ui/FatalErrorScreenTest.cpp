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
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(mouse.x, mouse.y);
        io.AddMouseButtonEvent(0, down);
        app->beginFrame({0, 0, 0});
        draw();
        app->endFrame();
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

TEST_F(FatalErrorScreenTest, AQuitAskedForBeforeTheErrorEndsAtOnceWithTheErrorOnTheErrorStream)
{
    const std::string message = "Failed to open file: credentials.bin";
    pushQuit();
    bool quit = false;
    // The frame that failed took the quit from the queue.
    app->processEvents([](const SDL_Event&) {}, quit);
    ASSERT_TRUE(quit);
    std::ostringstream errors;
    ClosingClock clock;
    reportFatalError(*app, *fonts, clock, message, errors);
    EXPECT_EQ(errors.str(), message + "\n");
    EXPECT_TRUE(clock.sleeps.empty()) << "the screen showed";
}

TEST_F(FatalErrorScreenTest, AQuitStillQueuedWhenTheErrorComesEndsAtOnceToo)
{
    const std::string message = "Lost connection to server";
    pushQuit();
    std::ostringstream errors;
    ClosingClock clock;
    reportFatalError(*app, *fonts, clock, message, errors);
    EXPECT_EQ(errors.str(), message + "\n");
    EXPECT_TRUE(clock.sleeps.empty()) << "the screen showed";
}

TEST_F(FatalErrorScreenTest, WithoutAQuitTheScreenShowsTheErrorUntilTheWindowIsClosed)
{
    bool quit = false;
    app->processEvents([](const SDL_Event&) {}, quit);  // the window's start-up events
    ASSERT_FALSE(quit);
    std::ostringstream errors;
    ClosingClock clock;
    reportFatalError(*app, *fonts, clock, "Lost connection to server", errors);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(clock.sleeps, (std::vector<long long>{1, 1})) << "a frame before the close, and the one that took it";
}

}  // namespace
