/*
 * Runs one call at a time on a detached thread while the caller waits with a limit. start() puts
 * the work into the shared State and wakes the thread; the thread runs it without the lock and
 * sets done, which wait() looks for between rounds of event handling. Once wait() gives up,
 * m_givenUp stays set and run() refuses further work.
 */
#include "store/worker_thread.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace orv::console {
namespace {

// Most calls answer within this, so they wait without the event loop and without the busy pointer.
constexpr std::chrono::milliseconds kQuietWait{50};
// How often the window is repainted during a longer wait.
constexpr std::chrono::milliseconds kRepaintInterval{20};

std::function<void(bool)>& waitShown()
{
    static std::function<void(bool)> shown;
    return shown;
}

// Set once by each worker thread to its own counter, which is how the static noteProgress() finds
// it; on other threads it is null and the call does nothing.
thread_local std::atomic_uint64_t* currentProgress = nullptr;

} // namespace

// Owned jointly by the WorkerThread and its thread, so a call that was given up can still lock the
// mutex and set done after the WorkerThread is gone.
struct WorkerThread::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> work; // the call to run; empty when there is none
    bool done = false;
    bool stopping = false;
    std::atomic_uint64_t progress{0};
};

WorkerThread::WorkerThread() : m_state(std::make_shared<State>())
{
    std::thread([state = m_state] {
        currentProgress = &state->progress;
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->changed.wait(lock, [&] { return state->stopping || state->work; });
            // Work is looked at before stopping, so a call handed over just before destruction
            // still runs.
            if (!state->work)
                return;
            auto work = std::move(state->work);
            state->work = nullptr;
            lock.unlock();
            work();
            // This precedes done, so the waiting side resumes after the captures are gone.
            work = nullptr; // what it captured is released here, on this thread
            lock.lock();
            state->done = true;
            state->changed.notify_all();
        }
    }).detach();
}

// Does not join, since a blocked call would then block the destructor too.
WorkerThread::~WorkerThread()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->stopping = true;
    m_state->changed.notify_all();
}

void WorkerThread::noteProgress()
{
    if (currentProgress)
        ++*currentProgress;
}

void WorkerThread::setWaitShown(std::function<void(bool)> shown)
{
    waitShown() = std::move(shown);
}

bool WorkerThread::run(std::function<void()> work, std::chrono::milliseconds limit, const std::atomic_bool* cancel)
{
    if (m_running || m_givenUp)
        return false;
    start(std::move(work));
    return wait(limit, cancel);
}

// Checks neither flag, unlike run(): a direct caller must make sure that no call is pending or
// given up, or the older call's end would set done for this one.
void WorkerThread::start(std::function<void()> work)
{
    m_running = true;
    State& state = *m_state;
    const std::lock_guard lock(state.mutex);
    state.done = false;
    state.work = std::move(work);
    state.changed.notify_all();
}

bool WorkerThread::wait(std::chrono::milliseconds limit, const std::atomic_bool* cancel)
{
    if (!m_running)
        return !m_givenUp;
    State& state = *m_state;
    std::unique_lock lock(state.mutex);

    const auto deadlineFrom = [limit](Clock::time_point start) {
        // A limit of zero gives the latest time there is, which leaves cancel or the end of the
        // work to finish the wait.
        return limit.count() > 0 ? start + limit : Clock::time_point::max();
    };
    auto deadline = deadlineFrom(Clock::now());
    std::uint64_t progress = state.progress;
    const auto finished = [&] { return state.done; };
    bool shown = false;
    const bool repaint =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    const auto events = cancel ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    state.changed.wait_until(lock, std::min(deadline, Clock::now() + kQuietWait), finished);
    while (!state.done) {
        // Progress restarts the whole limit: with 30 seconds, a block noted at second 29 moves the
        // deadline to about second 59.
        if (state.progress != progress) {
            progress = state.progress;
            deadline = deadlineFrom(Clock::now());
        }
        if (Clock::now() >= deadline || (cancel && *cancel)) {
            m_givenUp = true;
            break;
        }
        if (!shown && waitShown()) {
            shown = true;
            lock.unlock();
            waitShown()(true);
            lock.lock();
        }
        if (repaint) {
            // Unlocked so that the thread can report its end while handlers run. m_running is
            // still true here, so a handler that calls run() gets false.
            lock.unlock();
            QCoreApplication::processEvents(events);
            lock.lock();
        }
        state.changed.wait_until(lock, std::min(deadline, Clock::now() + kRepaintInterval), finished);
    }
    lock.unlock();
    if (shown)
        waitShown()(false);
    m_running = false;
    return !m_givenUp;
}

} // namespace orv::console
