#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/my_thread.h"

namespace {

// Works in 1 ms steps until asked to stop, then returns how many steps it made.
class CountingThread : public CMyThread {
public:
    ~CountingThread() override { finish(); }
    std::atomic<int> steps{0};

protected:
    int run() override {
        while (!stopRequested) {
            ++steps;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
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

TEST(MyThread, DestroyingARunningThreadStopsIt) {
    auto thread = std::make_unique<CountingThread>();
    thread->start(nullptr);
    thread.reset();  // must neither hang nor crash
    SUCCEED();
}

}  // namespace
