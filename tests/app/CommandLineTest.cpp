#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "EventLog.h"
#include "TempDir.h"

namespace {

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

TEST(CommandLine, EventLogOptionOpensTheLogAndAnUnopenableFileIsAnError)
{
    TempDir dir;
    const std::string file = (dir.path() / "events.jsonl").string();
    std::string out, err;
    CommandLineResult r = parse({"--event-log", file.c_str()}, out, err);
    ASSERT_TRUE(r.options);
    EXPECT_TRUE(isEventLogEnabled());
    EXPECT_TRUE(std::filesystem::exists(file));
    closeEventLog();

    const std::string unopenable = (dir.path() / "missing" / "events.jsonl").string();
    r = parse({"--event-log", unopenable.c_str()}, out, err);
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(err.substr(0, err.find('\n')), "Cannot open event log file: " + unopenable);
    EXPECT_NE(err.find("Usage: client"), std::string::npos);
    EXPECT_FALSE(isEventLogEnabled());
}

}  // namespace
