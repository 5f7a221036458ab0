#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace orv::console {

// A thread for one connection's calls, so that the window repaints while the database is waited
// for, and the wait ends at its limit whatever the driver is blocked in. A call that outlives the
// limit is given up: it goes on alone, owning what its work captured, and the thread ends when
// it returns. Work must not use QRegularExpression: on Windows the thread's end would then read
// freed memory (see oneLine()).
class WorkerThread {
public:
    using Clock = std::chrono::steady_clock;

    WorkerThread();
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs work on the thread and waits for it: until it returns (true), or until limit passes
    // without a sign of progress (false; a zero limit never passes), or cancel is set (false).
    // Meanwhile the caller's thread, when it is the application's, handles its events, the user's
    // input only where cancel is given (the caller leaves nothing but its Cancel enabled), and
    // the busy pointer shows. Not re-entrant: see isRunning().
    bool run(std::function<void()> work, std::chrono::milliseconds limit, const std::atomic_bool* cancel = nullptr);
    // run() in two steps, so that the caller can work meanwhile: start() hands work over and
    // returns at once; wait() waits for it as run() does.
    void start(std::function<void()> work);
    bool wait(std::chrono::milliseconds limit, const std::atomic_bool* cancel = nullptr);
    // Whether a call is being waited for; another must not start from within the wait.
    bool isRunning() const { return m_running; }
    // Whether a call was given up, so that the thread serves no more.
    bool isGivenUp() const { return m_givenUp; }

    // Called from within work as it makes progress (a block of rows read), so that a long answer
    // that keeps coming is not taken for a silent server.
    static void noteProgress();

    // What shows that the window waits for the database: called with true once a call has taken
    // long enough to be seen, and with false when it ends. Set once, by the program's start.
    static void setWaitShown(std::function<void(bool waiting)> shown);

private:
    struct State;
    std::shared_ptr<State> m_state;
    bool m_running = false;
    bool m_givenUp = false;
};

} // namespace orv::console
