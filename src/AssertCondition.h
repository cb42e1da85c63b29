#pragma once

// Checks an internal invariant: a condition that only a fault of the client itself can
// break. On failure it prints the assertion report and stops at once, in every build.
// Never use it for data that comes from the network or a file.
void assertCondition(const char* expression, bool ok, const char* file, unsigned line, const char* function);

// The macro names the place itself: clang 14 with libstdc++ has no std::source_location.
#define BV_ASSERT_TEXT(text, condition)                                                                                \
    assertCondition(text, static_cast<bool>(condition), __FILE__, __LINE__, __PRETTY_FUNCTION__)
#define BV_ASSERT(expression) BV_ASSERT_TEXT(#expression, expression)
