#include "ui/latest_work.h"

#include <QMetaObject>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {
std::atomic<int> workersAlive{0};
}

struct CLatestWork::State {
    std::mutex mutex;
    std::uint64_t generation = 0;  // of the newest request
    std::optional<std::pair<std::uint64_t, Work>> pending;
    bool threadRunning = false;
    QObject* receiver = nullptr;     // null once the runner is gone
    CLatestWork* owner = nullptr;    // read on the receiver's thread only
};

namespace {

void workerLoop(std::shared_ptr<CLatestWork::State> s) {
    std::unique_lock lock(s->mutex);
    while (s->pending) {
        auto [generation, work] = std::move(*s->pending);
        s->pending.reset();
        lock.unlock();
        CLatestWork::Deliver deliver;
        try {
            deliver = work();
        } catch (...) {
            // A failed preview is an empty one; nothing crosses the thread.
        }
        work = nullptr;
        lock.lock();
        if (generation != s->generation || !s->receiver || !deliver) continue;
        // Posting under the lock: the receiver cannot be forgotten between the test and the
        // post, and Qt drops the call if the receiver is destroyed before it runs.
        QMetaObject::invokeMethod(
            s->receiver,
            [s, generation, deliver = std::move(deliver)] {
                {
                    std::lock_guard guard(s->mutex);
                    if (generation != s->generation || !s->owner) return;
                }
                s->owner->cancel();  // nothing is outstanding any more
                deliver();
            },
            Qt::QueuedConnection);
    }
    s->threadRunning = false;
    --workersAlive;
}

}  // namespace

CLatestWork::CLatestWork(QObject* receiver) : state_(std::make_shared<State>()) {
    state_->receiver = receiver;
    state_->owner = this;
}

CLatestWork::~CLatestWork() {
    std::lock_guard guard(state_->mutex);
    ++state_->generation;
    state_->pending.reset();
    state_->receiver = nullptr;
    state_->owner = nullptr;
}

void CLatestWork::run(Work work) {
    busy_ = true;
    std::lock_guard guard(state_->mutex);
    const std::uint64_t generation = ++state_->generation;
    state_->pending.emplace(generation, std::move(work));
    if (state_->threadRunning) return;
    state_->threadRunning = true;
    ++workersAlive;
    try {
        std::thread(workerLoop, state_).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the work is dropped, and a later call may try again.
        state_->threadRunning = false;
        state_->pending.reset();
        --workersAlive;
        busy_ = false;
    }
}

void CLatestWork::cancel() {
    busy_ = false;
    std::lock_guard guard(state_->mutex);
    ++state_->generation;
    state_->pending.reset();
}

int CLatestWork::runningWorkers() { return workersAlive.load(); }
