// Work taken off the user-interface thread: decoding a photo for a preview, resampling it.
//
// One worker thread at a time per runner, and only the newest request matters: a request
// made while another runs waits (replacing an older waiting one), and a result that a newer
// request or cancel() made useless is dropped, never delivered. The work never touches a
// widget; it returns a closure that the receiver's thread runs to take the result.
//
// Quitting never waits for a worker: the thread is detached and its state shared, so a
// worker blocked in a slow read ends on its own and its result goes nowhere.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class CLatestWork {
public:
    using Deliver = std::function<void()>;
    using Work = std::function<Deliver()>;

    explicit CLatestWork(QObject* receiver);
    ~CLatestWork();
    CLatestWork(const CLatestWork&) = delete;
    CLatestWork& operator=(const CLatestWork&) = delete;

    // Runs work on the worker; what it returns runs later on the receiver's thread unless
    // run() or cancel() was called again meanwhile.
    void run(Work work);
    // Drops the result of every request made so far.
    void cancel();
    // A request whose result has not been delivered or dropped yet.
    bool busy() const { return busy_; }

    // Worker threads still running in the whole program, for tests and for the end of main.
    static int runningWorkers();

    struct State;

private:
    std::shared_ptr<State> state_;
    bool busy_ = false;
};
