#pragma once

#include "store/worker_thread.h"

#include <QCursor>
#include <QGuiApplication>

namespace orv::console {

// Shows the busy pointer for its lifetime, or until restore(): long database work blocks the window.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { restore(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void restore()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
        m_shown = false;
    }

private:
    bool m_shown = true;
};

// Shows the busy pointer whenever the window waits for the database beyond a moment.
inline void showBusyCursorWhileWaiting()
{
    WorkerThread::setWaitShown([](bool waiting) {
        if (waiting)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

} // namespace orv::console
