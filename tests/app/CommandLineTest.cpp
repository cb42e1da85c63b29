/*
 * Tests parseCommandLine by feeding it argument lists and checking the options it returns, the
 * exit code and what it writes to its output and error streams. The parse helper puts the program
 * name in front and collects both streams as strings. The tests cover the defaults, the
 * local-server and port options, the window size bounds, options given without a value, and
 * opening the event log. A refused command line always gives no options, exit code 1, nothing on
 * the output stream, and an error stream with the message on its first line followed by the full
 * usage text.
 */
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "EventLog.h"
#include "TempDir.h"

namespace {

// The vector is taken by value, so putting "client" in front as argv[0] leaves the caller's list
// alone. That name is what the "Usage: client" checks below look for.
CommandLineResult parse(std::vector<const char*> args, std::string& out, std::string& err)
{
    args.insert(args.begin(), "client");
    std::ostringstream o, e;
    CommandLineResult result = parseCommandLine(static_cast<int>(args.size()), args.data(), o, e);
    out = o.str();
    err = e.str();
    return result;
}

TEST(CommandLine, DefaultsWithoutArguments)
{
    std::string out, err;
    // An empty list still yields options, all at their defaults, and the parser prints nothing.
    CommandLineResult r = parse({}, out, err);
    ASSERT_TRUE(r.options);
    EXPECT_EQ(r.options->basePort, 6567);
    EXPECT_EQ(r.options->lobbyHost, defaultLobbyHost);
    EXPECT_EQ(r.options->windowWidth, 1280);
    EXPECT_EQ(r.options->windowHeight, 720);
    EXPECT_FALSE(r.options->startWindowed);
    EXPECT_FALSE(r.options->useMobileUI);
    EXPECT_EQ(r.options->randomCredentialsDirectory, "");
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST(CommandLine, LocalServerAndPort)
{
    std::string out, err;
    CommandLineResult r = parse({"--local-server", "--server-base-port", "7000", "--use-mobile-ui"}, out, err);
    ASSERT_TRUE(r.options);
    EXPECT_EQ(r.options->lobbyHost, "127.0.0.1");
    EXPECT_EQ(r.options->basePort, 7000);
    EXPECT_TRUE(r.options->useMobileUI);
}

// Outside these bounds the video driver crashes or makes a window of one pixel.
TEST(CommandLine, WindowSidesOutsideOneTo16384AreErrors)
{
    struct Case {
        const char* option;
        const char* value;
        const char* error;
    };
    // Each refused case has one side outside 1..16384: too large, one past the maximum, zero and
    // negative.
    const Case refused[] = {
        {"--window-width", "100000", "--window-width must be between 1 and 16384, not 100000"},
        {"--window-width", "16385", "--window-width must be between 1 and 16384, not 16385"},
        {"--window-height", "0", "--window-height must be between 1 and 16384, not 0"},
        {"--window-height", "-5", "--window-height must be between 1 and 16384, not -5"},
    };
    for (const Case& c : refused) {
        std::string out, err;
        CommandLineResult r = parse({c.option, c.value}, out, err);
        EXPECT_FALSE(r.options) << c.value;
        EXPECT_EQ(r.exitCode, 1);
        // The first line of err is the error message. If err has no newline, find returns npos and
        // substr keeps the whole string.
        EXPECT_EQ(err.substr(0, err.find('\n')), c.error);
        EXPECT_NE(err.find("\nUsage: client"), std::string::npos) << "the full help follows the error";
        EXPECT_EQ(out, "");
    }

    std::string out, err;
    // Both bounds are inclusive: 16384 and 1 are accepted and equal maxWindowSide and
    // minWindowSide.
    CommandLineResult r = parse({"--window-width", "16384", "--window-height", "1"}, out, err);
    ASSERT_TRUE(r.options) << err;
    EXPECT_EQ(r.options->windowWidth, maxWindowSide);
    EXPECT_EQ(r.options->windowHeight, minWindowSide);
}

// An option that takes a value is an error without one, wherever it stands, rather than
// silently keeping its default.
TEST(CommandLine, OptionWithoutItsValueIsAnError)
{
    const char* const valueOptions[] = {"--server-base-port", "--random-credentials-from", "--window-width",
                                        "--window-height", "--event-log"};
    for (const char* option : valueOptions) {
        // Each option is tried last on the line and also followed by another option, which must
        // not be taken as its value.
        const std::vector<std::vector<const char*>> placements = {{option}, {option, "--start-windowed"}};
        for (const std::vector<const char*>& args : placements) {
            std::string out, err;
            CommandLineResult r = parse(args, out, err);
            EXPECT_FALSE(r.options) << option;
            EXPECT_EQ(r.exitCode, 1) << option;
            const std::string error = err.substr(0, err.find('\n'));
            EXPECT_NE(error.find(option), std::string::npos) << error;
            EXPECT_NE(err.find("\nUsage: client"), std::string::npos) << "the full help follows the error";
            EXPECT_EQ(out, "");
        }
    }
    // None of the failed "--event-log" lines left the event log open.
    EXPECT_FALSE(isEventLogEnabled());
}

TEST(CommandLine, EventLogOptionOpensTheLogAndAnUnopenableFileIsAnError)
{
    TempDir dir;
    const std::string file = (dir.path() / "events.jsonl").string();
    std::string out, err;
    CommandLineResult r = parse({"--event-log", file.c_str()}, out, err);
    ASSERT_TRUE(r.options);
    EXPECT_TRUE(isEventLogEnabled());
    EXPECT_TRUE(std::filesystem::exists(file));
    // Closing here makes the isEventLogEnabled check after the failing parse meaningful.
    closeEventLog();

    // The folder "missing" is never created, so the file cannot be opened.
    const std::string unopenable = (dir.path() / "missing" / "events.jsonl").string();
    r = parse({"--event-log", unopenable.c_str()}, out, err);
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(err.substr(0, err.find('\n')), "Cannot open event log file: " + unopenable);
    EXPECT_NE(err.find("Usage: client"), std::string::npos);
    EXPECT_FALSE(isEventLogEnabled());
}

}  // namespace
