#pragma once

#include "base/busy_cursor.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

class QLabel;
class QPushButton;
class QWidget;

namespace orv::console {

// A run of statements that a person can follow and stop: the progress text and the Stop button
// for a page's tool strip, and the pauses between statements in which the window repaints. While
// a run lasts, only Stop takes input, so that nothing else can change the run under way.
class LongRun : public QObject {
    Q_OBJECT

public:
    explicit LongRun(QObject* parent = nullptr);

    QLabel* lblprogress;  // shown during a run
    QPushButton* btnstop; // shown during a run

    // One run, for the lifetime of this object: the page's own controls are disabled, the busy
    // pointer shows (a normal one over Stop) and only Stop takes input.
    class Running {
    public:
        Running(LongRun& run, const QList<QWidget*>& held);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        LongRun& m_run;
        QList<std::pair<QPointer<QWidget>, bool>> m_held; // with whether each was enabled
        BusyCursor m_busy;
    };

    bool isRunning() const { return m_running; }
    // Stop was pressed, or the window is closing: the run ends before its next statement.
    bool stopped() const { return m_stopped; }
    void stop();

    void setProgress(const QString& text);
    // Paints the progress now, and with it what else the window has changed, such as a log's new
    // line, but handles no other event: what they show is what runs next. Cheap enough for every
    // statement, where letting the whole window catch up is not.
    void repaintNow();
    // Whether the window is due for a repaint, as it is at the start of a run: it repaints at most
    // every 100 ms between statements. A counter that changes faster cannot be read, Stop still
    // answers within what a person sees as at once, and the repaint, about 1 ms, stays small
    // beside the statements.
    static constexpr int kRepaintMilliseconds = 100;
    bool due() const { return !m_lastRepaint.isValid() || m_lastRepaint.elapsed() >= kRepaintMilliseconds; }
    // Lets the window repaint and Stop be pressed.
    void catchUp();

Q_SIGNALS:
    // The run has ended, whether it ran out or was stopped.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_running = false;
    bool m_stopped = false;
    bool m_unshaped = false; // whether the progress is drawn without the font's shaping
    QElapsedTimer m_lastRepaint;
};

} // namespace orv::console
