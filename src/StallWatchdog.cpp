#include "StallWatchdog.h"

#include <chrono>
#include <utility>

namespace {

int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

StallWatchdog::StallWatchdog(int32_t timeoutMs) : timeoutMs_(timeoutMs)
{
}

StallWatchdog::~StallWatchdog()
{
    threadRunning_ = false;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void StallWatchdog::run(std::function<void()> task, std::function<void()> stallCallback)
{
    if (!thread_.joinable()) {
        threadRunning_ = true;
        try {
            thread_ = std::thread(&StallWatchdog::threadMain, this);
        } catch (...) {
            threadRunning_ = false;
            throw;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stallCallback_ = std::move(stallCallback);
    }
    taskStart_ = steadyNowNs();
    taskRunning_ = true;
    // The task's error is held back until the watch thread has stopped calling the callback.
    std::exception_ptr taskError;
    try {
        task();
    } catch (...) {
        taskError = std::current_exception();
    }
    taskRunning_ = false;
    std::exception_ptr stallError;
    {
        // Waits for a stall in progress: the watch thread holds the lock throughout.
        std::lock_guard<std::mutex> lock(mutex_);
        stallError = std::exchange(stallError_, nullptr);
    }
    // The task's own error wins; a stall error of the same run is dropped with it.
    if (taskError) {
        std::rethrow_exception(taskError);
    }
    if (stallError) {
        std::rethrow_exception(stallError);
    }
}

int64_t StallWatchdog::elapsedMs() const
{
    return (steadyNowNs() - taskStart_.load()) / 1000000;
}

void StallWatchdog::threadMain()
{
    while (threadRunning_) {
        if (!taskRunning_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (elapsedMs() <= timeoutMs_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        bool stalled = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The task seen above may have ended and a new one begun while this thread
            // waited for the lock; only a task that has itself run too long stalls. After
            // an error the callback is not called again until run has raised it.
            if (taskRunning_ && elapsedMs() > timeoutMs_ && stallCallback_ && !stallError_) {
                stalled = true;
                stall();
            }
        }
        if (!stalled) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void StallWatchdog::stall()
{
    try {
        while (taskRunning_) {
            stallCallback_();
        }
    } catch (...) {
        stallError_ = std::current_exception();
    }
}
