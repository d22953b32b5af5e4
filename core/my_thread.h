// Base of the worker threads. Stopping is cooperative: the owner raises
// stopRequested and waits for running to fall; run() looks at the flag between
// units of work.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

class CMyThread {
public:
    CMyThread() = default;
    CMyThread(const CMyThread&) = delete;
    CMyThread& operator=(const CMyThread&) = delete;
    // Stops the worker and waits for its thread.
    virtual ~CMyThread();

    // Returns at once. running is raised before the thread is launched, so that a
    // stopAndWait right after start always waits for the run.
    void start(void* owner);

    // Raises stopRequested and polls running every 10 ms until it falls. whileWaiting,
    // when given, is called at each poll (a window keeps handling its events there).
    int stopAndWait(const std::function<void()>& whileWaiting = {});

    bool isRunning() const { return running.load(std::memory_order_acquire); }

    void* owner = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<int> result{0};

protected:
    virtual int run() = 0;
    // Subclasses with members used by run() call this first in their destructor,
    // so that the worker never sees a half-destroyed object.
    void finish();

private:
    static int threadEntry(CMyThread* thread);
    std::thread thread_;
};
