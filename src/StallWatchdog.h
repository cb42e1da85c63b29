#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// Runs a short task (one event poll) on the calling thread and, while it is blocked for
// longer than the timeout, calls a stall callback over and over from a watch thread, so
// that the simulation and the lobby connection go on while the window is held by the
// operating system.
class StallWatchdog {
public:
    explicit StallWatchdog(int32_t timeoutMs);
    ~StallWatchdog();
    StallWatchdog(const StallWatchdog&) = delete;
    StallWatchdog& operator=(const StallWatchdog&) = delete;

    // Returns once the task and any stall callback in progress have returned; raises an
    // error that the stall callback raised on the watch thread.
    void run(std::function<void()> task, std::function<void()> stallCallback);

private:
    void threadMain();
    // Whole milliseconds since the current task started.
    int64_t elapsedMs() const;
    // Calls the stall callback back to back while the task runs; mutex_ is held.
    void stall();

    std::atomic<bool> taskRunning_{false};
    std::atomic<bool> threadRunning_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::function<void()> stallCallback_;
    int32_t timeoutMs_;
    std::atomic<int64_t> taskStart_{0};
    std::exception_ptr stallError_;  // guarded by mutex_
};
