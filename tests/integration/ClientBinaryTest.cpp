#include <filesystem>

#include <gtest/gtest.h>

#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

using namespace std::chrono_literals;

// In the sanitized build the client's own leak check is off: without a sound server,
// miniaudio's PulseAudio backend leaks inside a library it unloads before exit, where the
// checker cannot always tell whose the memory is. Our leaks are checked in-process.
const std::vector<std::string> headless{"SDL_VIDEO_DRIVER=dummy", "SDL_AUDIO_DRIVER=dummy",
                                        "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};

TEST(ClientBinary, CommandLineEndsBeforeAnyWindow)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string outStart;  // what standard output begins with
        std::string errStart;  // what standard error begins with
    };
    const Case cases[] = {
        {{"-v"}, 0, "1.0\n", ""},
        {{"--version"}, 0, "1.0\n", ""},
        {{"-h"}, 0, "Usage: client", ""},
        {{"--server-base-port", "70000"}, 1, "", ""},
        {{"--window-width", "abc"}, 1, "", ""},
        {{"--no-such-option"}, 1, "", "Unknown argument: --no-such-option\nUsage: client"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        ProcessResult r = runProcess(BRASSVALE_CLIENT_PATH, c.args, dir.string(), headless);
        std::string label = c.args[0];
        EXPECT_EQ(r.exitCode, c.exitCode) << label;
        EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart) << label;
        if (c.exitCode == 1) {
            EXPECT_EQ(r.out, "") << label;
            EXPECT_NE(r.err.find("\nUsage: client"), std::string::npos) << label << ": " << r.err;
            EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << label;
            EXPECT_NE(r.err.find("--server-base-port"), std::string::npos) << "full help follows the error";
        } else {
            EXPECT_EQ(r.err, "") << label;
        }
    }
}

TEST(ClientBinary, HelpListsEveryOption)
{
    TempDir dir;
    ProcessResult r = runProcess(BRASSVALE_CLIENT_PATH, {"--help"}, dir.string(), headless);
    for (const char* text :
         {"Starting server port number (with other ports relative to this)",
          "Choose credentials randomly from the specified directory", "Window width", "Window height",
          "Start in windowed mode", "Connect to a server on localhost", "Use the mobile UI",
          "shows help message and exits", "prints version information and exits"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

TEST(ClientBinary, RunsFramesAndEndsCleanlyWhenClosed)
{
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, {"--local-server", "--server-base-port", "7000", "--start-windowed"}}) {
        ProcessResult r = runProcess(BRASSVALE_CLIENT_PATH, args, BRASSVALE_SOURCE_DIR, headless, 1500ms);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("Requested window size: 1280 x 720"), std::string::npos) << r.out;
    }
}

// Copies the client's data folder into dir, leaving out one file.
void copyData(const TempDir& dir, const std::string& leftOut = "")
{
    std::filesystem::path source = std::filesystem::path(BRASSVALE_SOURCE_DIR) / "data";
    std::filesystem::create_directories(dir.path() / "data");
    for (const auto& entry : std::filesystem::directory_iterator(source))
        if (entry.path().filename() != leftOut)
            std::filesystem::copy_file(entry.path(), dir.path() / "data" / entry.path().filename());
}

TEST(ClientBinary, MobileUIWithoutCredentialsEndsOnTheFatalErrorScreen)
{
    TempDir dir;
    copyData(dir);
    ProcessResult r = runProcess(BRASSVALE_CLIENT_PATH, {"--use-mobile-ui"}, dir.string(), headless, 1500ms);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.out.find("Requested window size: 1280 x 720"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Connecting to server"), std::string::npos) << "no connect without credentials";
}

TEST(ClientBinary, ErrorInTheMainLoopEndsOnTheFatalErrorScreenWithExitCodeOne)
{
    // Everything but the banner: the main loop's context cannot be built.
    TempDir dir;
    copyData(dir, "banner.png");
    // Closing the window on the fatal-error screen ends the program like "Exit".
    ProcessResult r = runProcess(BRASSVALE_CLIENT_PATH, {"--start-windowed"}, dir.string(), headless, 1500ms);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.out.find("Actual window size"), std::string::npos);
    EXPECT_EQ(r.err.find("banner.png"), std::string::npos) << "the error is shown on the screen, not printed";
}

TEST(ClientBinary, MissingDataIsReportedWithExitCodeOne)
{
    TempDir empty;
    ProcessResult r = runProcess(BRASSVALE_CLIENT_PATH, {"--start-windowed"}, empty.string(), headless, 0ms, 20s);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("data/InterVariable.ttf"), std::string::npos) << r.err;
}

}  // namespace
