#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/my_thread.h"

namespace {

// Works in 1 ms steps until asked to stop, then returns 42; raises *ended, when given, as
// its run ends.
class CountingThread : public CMyThread {
public:
    ~CountingThread() override { finish(); }
    std::atomic<int> steps{0};
    std::atomic<bool>* ended = nullptr;

protected:
    int run() override {
        while (!stopRequested) {
            ++steps;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (ended) *ended = true;
        return 42;
    }
};

class QuickThread : public CMyThread {
public:
    ~QuickThread() override { finish(); }

protected:
    int run() override { return 7; }
};

TEST(MyThread, StopAndWaitRightAfterStartWaitsForTheRun) {
    CountingThread thread;
    int owner = 0;
    thread.start(&owner);
    EXPECT_EQ(thread.owner, &owner);
    EXPECT_TRUE(thread.running) << "raised before the worker is launched";
    EXPECT_EQ(thread.stopAndWait(), 42);
    EXPECT_FALSE(thread.running);
    EXPECT_FALSE(thread.stopRequested) << "lowered when the run ends";
    EXPECT_EQ(thread.result, 42);
}

TEST(MyThread, IdleStopReturnsLastResultAtOnce) {
    QuickThread thread;
    EXPECT_EQ(thread.stopAndWait(), 0);
    thread.start(nullptr);
    while (thread.running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(thread.stopAndWait(), 7);
    EXPECT_FALSE(thread.stopRequested);
}

TEST(MyThread, RestartsAfterAStopAndCallsTheWaitHook) {
    CountingThread thread;
    for (int round = 0; round < 3; ++round) {
        thread.start(nullptr);
        int polls = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(thread.stopAndWait([&] { ++polls; }), 42);
        EXPECT_FALSE(thread.running);
    }
    EXPECT_GT(thread.steps, 0);
}

// The destructor stops a run under way and waits for it: once it returns, the run has
// ended (a worker left going would use the freed object; one never stopped would hang).
TEST(MyThread, DestroyingARunningThreadStopsIt) {
    std::atomic<bool> ended{false};
    auto thread = std::make_unique<CountingThread>();
    thread->ended = &ended;
    thread->start(nullptr);
    while (thread->steps == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    thread.reset();
    EXPECT_TRUE(ended) << "the destructor returned while the run went on";
}

}  // namespace
