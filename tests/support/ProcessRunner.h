#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs a program to its end, collecting its output streams and exit code. With
// terminateAfter set, it is sent SIGTERM after that long; it is killed after timeout.
struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit by itself
    std::string out;
    std::string err;
};

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDirectory, const std::vector<std::string>& extraEnvironment,
                         std::chrono::milliseconds terminateAfter = std::chrono::milliseconds(0),
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));
