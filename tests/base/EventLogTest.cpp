/*
 * Tests the JSON event log. It covers string escaping, the text each value type produces, and the
 * process-wide log file: between openEventLog and closeEventLog, writeEvent appends one object per
 * line. The log is global state, so each test expects it closed on entry and leaves it closed.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "EventLog.h"
#include "TempDir.h"

namespace {

std::string readFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes exactly as written, so the comparison is exact.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(EventLog, EscapesControlBytesQuotesAndBackslashesAndPassesEverythingElse)
{
    struct Case {
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"a\"b\\c\td\x01", "a\\\"b\\\\c\\td\\u0001"},
        {"\n\r\x1f", "\\n\\r\\u001f"},
        {"\x7f caf\xc3\xa9 \xff", "\x7f caf\xc3\xa9 \xff"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeJson(c.text), c.escaped) << c.escaped;
    EXPECT_EQ(writeJsonString("say \"hi\""), "\"say \\\"hi\\\"\"");
}

TEST(EventLog, ValuesAreWrittenInTheirJsonForm)
{
    // A double is written with 17 significant digits.
    EXPECT_EQ(writeEventValue(0.1), "0.10000000000000001");
    EXPECT_EQ(writeEventValue(int64_t{-42}), "-42");
    EXPECT_EQ(writeEventValue(UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(writeEventValue(true), "true");
    EXPECT_EQ(writeEventValue(false), "false");
    EXPECT_EQ(writeEventValue(std::string("x\ty")), "\"x\\ty\"");
}

TEST(EventLog, WritesOneLinePerEventOnlyWhileOpen)
{
    TempDir dir;
    const std::filesystem::path file = dir.path() / "events.jsonl";
    ASSERT_FALSE(isEventLogEnabled());
    // Before the log is opened, writeEvent is dropped without error.
    writeEvent("ignored", {{"matched", true}});

    ASSERT_TRUE(openEventLog(file.string()));
    EXPECT_TRUE(isEventLogEnabled());
    writeEvent("replay_verification",
               {{"matched", true}, {"end_frame", int64_t{1234}}, {"end_state_checksum", uint64_t{99}}});
    // The event name and keys are escaped the same way as values.
    writeEvent("k\"ey", {{"t\\ext", std::string("\x01")}});
    EXPECT_EQ(readFile(file),
              "{\"event\":\"replay_verification\",\"matched\":true,\"end_frame\":1234,"
              "\"end_state_checksum\":99}\n"
              "{\"event\":\"k\\\"ey\",\"t\\\\ext\":\"\\u0001\"}\n")
        << "each line is flushed as it is written";

    closeEventLog();
    EXPECT_FALSE(isEventLogEnabled());
    writeEvent("after", {});
    EXPECT_EQ(readFile(file).find("after"), std::string::npos);
}

TEST(EventLog, AFileThatCannotBeOpenedLeavesTheLogOff)
{
    TempDir dir;
    EXPECT_FALSE(openEventLog((dir.path() / "missing" / "events.jsonl").string()));
    EXPECT_FALSE(isEventLogEnabled());
}

}  // namespace
