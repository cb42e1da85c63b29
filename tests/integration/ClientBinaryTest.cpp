/*
 * Runs the built client as a separate process and checks what it prints and how it exits. It
 * covers command lines that end before any window opens, the help text, and a short headless run
 * that is closed from outside. It also covers failing runs from a broken main loop or missing
 * data. The last test replays a game recorded in this process and checks the client's event log
 * against that recording. The headless environment below selects SDL's dummy video and audio
 * drivers for every client run except the replay.
 */
#include <filesystem>
#include <fstream>
#include <memory>

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Fonts.h"
#include "GlintmarchRecorder.h"
#include "ProcessRunner.h"
#include "RecordingFiles.h"
#include "SDL3App.h"
#include "TempDir.h"
#include "TestBudget.h"

namespace {

using namespace std::chrono_literals;

// In the sanitized build the client's own leak check is off: without a sound server,
// miniaudio's PulseAudio backend leaks inside a library it unloads before exit, where the
// checker cannot always tell whose the memory is. Our leaks are checked in-process.
const std::vector<std::string> headless{"SDL_VIDEO_DRIVER=dummy", "SDL_AUDIO_DRIVER=dummy",
                                        "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};

TEST(ClientBinary, CommandLineEndsBeforeAnyWindow)
{
    // One command line with its expected exit code and the prefixes that stdout and stderr must
    // start with; a prefix of length zero puts no constraint on its stream.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string outStart;  // what standard output begins with
        std::string errStart;  // what standard error begins with
    };
    // The 100000 x 100000 case expects stderr to begin with the height message, although the
    // width, given first, is also out of range.
    const Case cases[] = {
        {{"-v"}, 0, "1.0\n", ""},
        {{"--version"}, 0, "1.0\n", ""},
        {{"-h"}, 0, "Usage: client", ""},
        {{"--server-base-port", "70000"}, 1, "", ""},
        {{"--window-width", "abc"}, 1, "", ""},
        {{"--window-width", "100000", "--window-height", "100000"}, 1, "", "--window-height must be between 1"},
        {{"--window-width", "0"}, 1, "", "--window-width must be between 1"},
        {{"--no-such-option"}, 1, "", "Unknown argument: --no-such-option\nUsage: client"},
    };
    // All cases share one empty working folder, and each is expected to end at the command line
    // before anything is loaded.
    TempDir dir;
    for (const Case& c : cases) {
        ProcessResult r = runProcess(BRASSVALE_CLIENT_PATH, c.args, dir.string(), headless);
        // Only the first argument labels a failure, so the two --window-width cases print the same
        // label.
        std::string label = c.args[0];
        EXPECT_EQ(r.exitCode, c.exitCode) << label;
        EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart) << label;
        // Every failing case must print nothing on stdout. On stderr it must print its error and
        // then the complete usage text, which is checked through the --server-base-port option it
        // lists.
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
    // Each phrase is one option's description, so a dropped or reworded option in the usage text
    // fails with that phrase as its label.
    for (const char* text :
         {"Starting server port number (with other ports relative to this)",
          "Choose credentials randomly from the specified directory", "Window width", "Window height",
          "Start in windowed mode", "Connect to a server on localhost", "Use the mobile UI",
          "shows help message and exits", "prints version information and exits",
          "Write events (replay verifications) as JSON lines to this file"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

TEST(ClientBinary, RunsFramesAndEndsCleanlyWhenClosed)
{
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, {"--local-server", "--server-base-port", "7000", "--start-windowed"}}) {
        // Runs from the source folder so the client finds its data. The duration is how long
        // runProcess lets the client run before closing it, as in the first-moment test below, and
        // exit code 0 means the client shut down cleanly on that close.
        ProcessResult r = runProcess(BRASSVALE_CLIENT_PATH, args, BRASSVALE_SOURCE_DIR, headless, 1500ms);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Neither command line sets a window size, so both must report 1280 x 720.
        EXPECT_NE(r.out.find("Requested window size: 1280 x 720"), std::string::npos) << r.out;
    }
}

// Copies the client's data folder into dir, leaving out one file.
void copyData(const TempDir& dir, const std::string& leftOut = "")
{
    std::filesystem::path source = std::filesystem::path(BRASSVALE_SOURCE_DIR) / "data";
    std::filesystem::create_directories(dir.path() / "data");
    // Only the top level of the source folder is walked, and every file goes into a freshly
    // created data folder, so no target exists yet.
    for (const auto& entry : std::filesystem::directory_iterator(source))
        if (entry.path().filename() != leftOut)
            std::filesystem::copy_file(entry.path(), dir.path() / "data" / entry.path().filename());
}

// A failing main loop closed at the client's first moment (SIGTERM as soon as it handles
// SIGTERM) ends with exit code 1 wherever the quit lands: before the failing frame, in it, or
// on the fatal-error screen (which fatal_error_screen.sh shows and leaves through "Exit").
TEST(ClientBinary, AFailingMainLoopClosedAtItsFirstMomentEndsWithExitCodeOne)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string leftOutData;
    };
    const Case cases[] = {
        {"mobile interface without credentials", {"--use-mobile-ui"}, ""},
        {"no banner, so no main loop", {"--start-windowed"}, "banner.png"},
    };
    const auto firstMoment = 1ms;
    for (const Case& c : cases) {
        // Each case gets its own folder because each may leave out a different data file.
        TempDir dir;
        copyData(dir, c.leftOutData);
        ProcessResult r = runProcess(BRASSVALE_CLIENT_PATH, c.args, dir.string(), headless, firstMoment);
        EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.err;
        EXPECT_NE(r.out.find("Requested window size: 1280 x 720"), std::string::npos) << c.name << ": " << r.out;
        // Neither case may try to connect: the mobile case has no credentials, and the windowed
        // case never reaches its main loop.
        EXPECT_EQ(r.out.find("Connecting to server"), std::string::npos)
            << c.name << ": no connect without credentials";
    }
}

TEST(ClientBinary, MissingDataIsReportedWithExitCodeOne)
{
    TempDir empty;
    // With no data folder at all, the error must name the font file by its path under data.
    ProcessResult r = runProcess(BRASSVALE_CLIENT_PATH, {"--start-windowed"}, empty.string(), headless);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("data/InterVariable.ttf"), std::string::npos) << r.err;
}

TEST(ClientBinary, ReplayWithTheEventLogWritesItsVerificationAsOneJsonLine)
{
    // The dummy video driver lets the in-process recording create its window without a display.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    const std::string data = BRASSVALE_SOURCE_DIR "/data/";
    auto app = std::make_shared<SDL3App>("Brassvale test", 640, 480, /*noVsync=*/true, /*resizable=*/false, data);
    auto fonts = std::make_shared<Fonts>(/*mobile=*/false, /*displayScale=*/1.0f, data.c_str());
    // Records the dig-down tutorial game here, so its end frame and state checksum are known
    // before the client replays it.
    const RecordedGame recorded = recordGame(app, fonts, digDownTutorialGame());

    TempDir work;
    // The client under test sees the source data through a symlink instead of a copy, and finds
    // the recording under recordings, written with the number 1.
    std::filesystem::create_directory_symlink(std::filesystem::path(BRASSVALE_SOURCE_DIR) / "data",
                                              work.path() / "data");
    std::filesystem::create_directories(work.path() / "recordings");
    writeRecordingFile(work.path(), 1, recorded.recording.serialize());
    const std::filesystem::path eventLog = work.path() / "events.jsonl";

    // bash runs with_xvfb.sh, handing it a second bash, the replay script and that script's
    // arguments: the client, the work folder, the event log path and the count of testBudget. This
    // run gets an empty environment list and is bounded by testBudget rather than by a fixed run
    // time.
    ProcessResult r =
        runProcess("/bin/bash",
                   {BRASSVALE_SOURCE_DIR "/tests/integration/with_xvfb.sh", "/bin/bash",
                    BRASSVALE_SOURCE_DIR "/tests/integration/replay_with_event_log.sh", BRASSVALE_CLIENT_PATH,
                    work.string(), eventLog.string(), std::to_string(testBudget.count())},
                   work.string(), {}, std::chrono::milliseconds(0), testBudget);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    std::ifstream in(eventLog);
    std::string line;
    std::vector<nlohmann::json> events;
    // Every line must be one JSON value; a malformed line makes parse throw, which fails the test.
    while (std::getline(in, line))
        events.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(events.size(), 1u);
    const nlohmann::json& event = events[0];
    EXPECT_EQ(event.at("event"), "replay_verification");
    EXPECT_EQ(event.at("matched"), true);
    EXPECT_EQ(event.at("end_frame").get<int64_t>(), recorded.result.frame);
    EXPECT_EQ(event.at("end_state_checksum").get<uint64_t>(), recorded.result.stateChecksum);
    // Exactly four keys, so the event carries nothing beyond the four checked above.
    EXPECT_EQ(event.size(), 4u);
}

}  // namespace
