#include "AssertCondition.h"

#include <cstdio>

void assertCondition(const char* expression, bool ok, const std::source_location& where)
{
    if (ok)
        return;
    std::fprintf(stderr, "\n========== ASSERTION FAILED ==========\n");
    std::fprintf(stderr, "Expression: %s\n", expression);
    std::fprintf(stderr, "File:       %s\n", where.file_name());
    std::fprintf(stderr, "Line:       %u\n", static_cast<unsigned>(where.line()));
    std::fprintf(stderr, "Function:   %s\n", where.function_name());
    std::fprintf(stderr, "=======================================\n\n");
    std::fflush(stderr);
    // A trap rather than abort(): no handlers or destructors run, and a debugger stops here.
    __builtin_trap();
}
