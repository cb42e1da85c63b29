#include "AssertCondition.h"

#include <cstdio>

void assertCondition(const char* expression, bool ok, const char* file, unsigned line, const char* function)
{
    if (ok)
        return;
    std::fprintf(stderr, "\n========== ASSERTION FAILED ==========\n");
    std::fprintf(stderr, "Expression: %s\n", expression);
    std::fprintf(stderr, "File:       %s\n", file);
    std::fprintf(stderr, "Line:       %u\n", line);
    std::fprintf(stderr, "Function:   %s\n", function);
    std::fprintf(stderr, "=======================================\n\n");
    std::fflush(stderr);
    // A trap rather than abort(): no handlers or destructors run, and a debugger stops here.
    __builtin_trap();
}
