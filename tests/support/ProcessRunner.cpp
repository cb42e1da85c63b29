/*
 * Forks a child that runs the program in its own process group with stdout and stderr sent into
 * two pipes. The parent polls both pipes until each reaches end of file, sending SIGTERM or
 * SIGKILL as the time limits pass, then reaps the child for its exit code.
 */
#include "ProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// The child's putenv changes land in environ, which is then handed to execve.
extern char** environ;

namespace {

// The process has a handler of its own for SIGTERM.
bool handlesTerm(pid_t pid)
{
    // SigCgt is a hex mask of caught signals; SIGTERM is 15, so bit 14 (0x4000) is tested.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string field = "SigCgt:";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return (std::stoull(line.substr(field.size()), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDirectory, const std::vector<std::string>& extraEnvironment,
                         std::chrono::milliseconds terminateAfter, std::chrono::milliseconds timeout)
{
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        // Its own process group lets kill(-pid) reach every process it starts.
        setpgid(0, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        // A failed chdir or execve exits with 127.
        if (chdir(workingDirectory.c_str()) != 0)
            _exit(127);
        for (const std::string& assignment : extraEnvironment)
            putenv(const_cast<char*>(assignment.c_str()));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execve(program.c_str(), argv.data(), environ);
        _exit(127);
    }
    // The parent closes the write ends so that reads see end of file once the child's side has
    // closed them.
    close(outPipe[1]);
    close(errPipe[1]);

    ProcessResult result;
    auto start = std::chrono::steady_clock::now();
    bool terminated = false;
    bool killed = false;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        auto elapsed = std::chrono::steady_clock::now() - start;
        // SIGTERM goes once, to the child alone, and only after its handler is installed; until
        // then the check repeats on each pass.
        if (terminateAfter.count() > 0 && !terminated && elapsed >= terminateAfter && handlesTerm(pid)) {
            kill(pid, SIGTERM);
            terminated = true;
        }
        if (!killed && elapsed >= timeout) {
            kill(-pid, SIGKILL);
            killed = true;
        }
        // The 20 ms poll timeout keeps the time checks running while there is no output.
        if (poll(fds, 2, 20) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // A child killed by a signal leaves exitCode at -1.
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}
