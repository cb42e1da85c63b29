#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "TestBudget.h"

// Runs a program to its end, collecting its output streams and exit code. With
// terminateAfter set, it is sent SIGTERM once it has run that long and handles SIGTERM itself,
// so that a slow start cannot turn the signal into a kill. After timeout it is killed with
// every process it started.
struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit by itself
    std::string out;
    std::string err;
};

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDirectory, const std::vector<std::string>& extraEnvironment,
                         std::chrono::milliseconds terminateAfter = std::chrono::milliseconds(0),
                         std::chrono::milliseconds timeout = testBudget);
