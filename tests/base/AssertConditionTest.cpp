/*
 * Checks BV_ASSERT: a true condition writes nothing to stderr, and a false one prints a framed
 * report of the expression, file, line and function, then ends the process.
 */
#include <gtest/gtest.h>

#include "AssertCondition.h"

namespace {

void checkPlayerCount(int num_players)
{
    BV_ASSERT(num_players == 1);
}

TEST(AssertCondition, TrueConditionPrintsNothing)
{
    testing::internal::CaptureStderr();
    checkPlayerCount(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(AssertConditionDeathTest, FalseConditionPrintsTheReportAndStops)
{
    // The threadsafe style runs the death test in a freshly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The Line field is where BV_ASSERT sits inside this file, so moving checkPlayerCount changes
    // the expected report.
    EXPECT_DEATH(checkPlayerCount(2),
                 "\n========== ASSERTION FAILED ==========\n"
                 "Expression: num_players == 1\n"
                 "File:       .*tests/base/AssertConditionTest.cpp\n"
                 "Line:       9\n"
                 // GCC and clang name the anonymous namespace differently.
                 "Function:   void (\\{anonymous\\}|\\(anonymous namespace\\))::checkPlayerCount\\(int\\)\n"
                 "=======================================\n\n");
}

}  // namespace
