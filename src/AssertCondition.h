#pragma once

#include <source_location>

// Checks an internal invariant: a condition that only a fault of the client itself can
// break. On failure it prints the assertion report and stops at once, in every build.
// Never use it for data that comes from the network or a file.
void assertCondition(const char* expression, bool ok,
                     const std::source_location& where = std::source_location::current());

#define BV_ASSERT(expression) assertCondition(#expression, static_cast<bool>(expression))
