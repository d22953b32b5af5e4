#include "core/my_thread.h"

#include <chrono>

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
    thread_ = std::thread(&CMyThread::threadEntry, this);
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
