#include "core/my_thread.h"

#include <chrono>
#include <system_error>

CMyThread::~CMyThread() { finish(); }

void CMyThread::finish() {
    stopAndWait();
    if (thread_.joinable()) thread_.join();
}

void CMyThread::start(void* newOwner) {
    // The previous run has ended (running fell); collect its thread.
    if (thread_.joinable()) thread_.join();
    owner = newOwner;
    stopRequested.store(false);
    result.store(0);
    running.store(true, std::memory_order_release);
    try {
        thread_ = std::thread(&CMyThread::threadEntry, this);
    } catch (const std::system_error&) {
        // No thread to be had: the run did not happen, and nobody may wait for it.
        result.store(-1);
        running.store(false, std::memory_order_release);
    }
}

int CMyThread::threadEntry(CMyThread* thread) {
    const int value = thread->run();
    thread->stopRequested.store(false);
    thread->result.store(value);
    thread->running.store(false, std::memory_order_release);
    return value;
}

int CMyThread::stopAndWait(const std::function<void()>& whileWaiting) {
    if (!running.load(std::memory_order_acquire)) return result.load();
    stopRequested.store(true);
    while (running.load(std::memory_order_acquire)) {
        if (whileWaiting) whileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return result.load();
}
