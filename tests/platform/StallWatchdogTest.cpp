/*
 * Checks StallWatchdog::run, which runs a task while a separate watch thread calls a callback
 * whenever the task outlasts the timeout given to the constructor, here 10 ms. The tests expect no
 * call for tasks that finish within the timeout, and repeated calls on a thread other than the
 * test's while the task is blocked. They also expect no call once run has returned, and errors
 * from either the task or the callback to come out of run. Blocked tasks end on the callback count
 * rather than on a fixed sleep, so a slow machine only makes a test longer.
 */
#include "StallWatchdog.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "TestBudget.h"

namespace {

using Clock = std::chrono::steady_clock;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A task that stalls until the callback has run at least `times` times (or the test budget
// has passed), however long a busy machine takes to run the watch thread.
std::function<void()> stallUntilCalled(const std::atomic<int>& calls, int times)
{
    // The lambda holds calls by reference, so the counter must outlive the task; each test here
    // passes a local that run is finished with before it returns.
    return [&calls, times] {
        const auto deadline = Clock::now() + testBudget;
        while (calls < times && Clock::now() < deadline)
            sleepMs(1);
    };
}

TEST(StallWatchdogTest, ShortTasksNeverStall)
{
    StallWatchdog watchdog(10);
    int checkedRuns = 0;
    // A loaded machine may oversleep; runs go on until one stayed within the timeout.
    const auto deadline = Clock::now() + testBudget;
    // At least 20 runs cover sleeps of 0 to 5 ms several times each. The loop goes past 20 only
    // while no run has been checked yet and the budget lasts.
    for (int i = 0; i < 20 || (checkedRuns == 0 && Clock::now() < deadline); ++i) {
        int calls = 0;
        const auto start = Clock::now();
        watchdog.run([i] { sleepMs(i % 6); }, [&] { ++calls; });
        // Only runs that stayed within the timeout count.
        if (Clock::now() - start <= std::chrono::milliseconds(10)) {
            ++checkedRuns;
            EXPECT_EQ(calls, 0) << "task of " << i % 6 << " ms";
        }
    }
    EXPECT_GT(checkedRuns, 0);
}

TEST(StallWatchdogTest, BlockedTaskRunsCallbackRepeatedlyOnWatchThreadUntilItReturns)
{
    StallWatchdog watchdog(10);
    const auto mainThread = std::this_thread::get_id();
    std::mutex callsMutex;
    std::vector<std::thread::id> threads;
    Clock::time_point start;
    Clock::time_point firstCall;
    std::atomic<bool> inCallback{false};
    std::atomic<bool> lastCallReturned{false};
    std::atomic<int> calls{0};

    auto callback = [&] {
        ++calls;
        inCallback = true;
        lastCallReturned = false;
        {
            std::lock_guard<std::mutex> lock(callsMutex);
            if (threads.empty()) {
                firstCall = Clock::now();
            }
            threads.push_back(std::this_thread::get_id());
        }
        sleepMs(2);
        lastCallReturned = true;
        inCallback = false;
    };
    start = Clock::now();
    watchdog.run(stallUntilCalled(calls, 2), callback);
    // This is read straight after run returns. run must wait for a callback already in progress,
    // so inCallback is expected to be false here.
    const bool callbackBusyAfterRun = inCallback;

    EXPECT_FALSE(callbackBusyAfterRun);
    // The lock orders these reads after the callback's writes to threads and firstCall.
    std::lock_guard<std::mutex> lock(callsMutex);
    ASSERT_GE(threads.size(), 2u);
    EXPECT_TRUE(lastCallReturned);
    for (const auto& id : threads) {
        EXPECT_NE(id, mainThread);
    }
    // duration_cast truncates, so a first call at 10.9 ms counts as 10 and fails. The callback may
    // start only after at least 11 whole ms, more than the timeout.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(firstCall - start).count(), 11);
}

TEST(StallWatchdogTest, NoCallbackAfterRunReturns)
{
    StallWatchdog watchdog(10);
    std::atomic<int> calls{0};
    watchdog.run(stallUntilCalled(calls, 1), [&] {
        ++calls;
        sleepMs(1);
    });
    const int callsAtReturn = calls;
    // 40 ms is four timeouts, long enough for a watch thread still running to call again.
    sleepMs(40);
    EXPECT_GT(callsAtReturn, 0);
    EXPECT_EQ(calls.load(), callsAtReturn);
}

TEST(StallWatchdogTest, CallbackErrorIsRaisedOnceByRun)
{
    StallWatchdog watchdog(10);
    std::atomic<int> calls{0};
    auto failing = [&] {
        ++calls;
        throw std::runtime_error("Lost connection");
    };
    EXPECT_EQ(errorOf([&] { watchdog.run(stallUntilCalled(calls, 1), failing); }), "Lost connection")
        << "the callback's error was not raised";
    // A single call shows the watchdog stops calling back once the callback has thrown, rather
    // than trying again for the rest of the stall.
    EXPECT_EQ(calls.load(), 1);

    // These later runs show that the error did not leave the watchdog unusable.
    EXPECT_NO_THROW(watchdog.run([] {}, [] {}));
    // The watchdog still stalls normally afterwards.
    std::atomic<int> laterCalls{0};
    EXPECT_NO_THROW(watchdog.run(stallUntilCalled(laterCalls, 1), [&] {
        ++laterCalls;
        sleepMs(1);
    }));
    EXPECT_GT(laterCalls.load(), 0);
}

TEST(StallWatchdogTest, TaskErrorPropagatesAndStopsTheStall)
{
    StallWatchdog watchdog(10);
    std::atomic<int> calls{0};
    EXPECT_THROW(watchdog.run(
                     [] {
                         // The task outlasts the timeout tenfold, so the callback runs several
                         // times before the throw; afterwards the count must stay put.
                         sleepMs(100);
                         throw std::logic_error("task failed");
                     },
                     [&] {
                         ++calls;
                         sleepMs(1);
                     }),
                 std::logic_error);
    const int callsAtReturn = calls;
    sleepMs(40);
    EXPECT_EQ(calls.load(), callsAtReturn);
}

TEST(StallWatchdogTest, DestroyingEndsPromptly)
{
    {
        // Destroying a watchdog that never ran must not hang.
        StallWatchdog neverRan(10);
    }
    auto watchdog = std::make_unique<StallWatchdog>(10);
    watchdog->run([] {}, [] {});
    const auto start = Clock::now();
    // After a run, destruction has to end the watch thread within 500 ms.
    watchdog.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
}

}  // namespace
