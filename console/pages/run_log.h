#pragma once

#include <QPlainTextEdit>
#include <QTextCharFormat>

namespace orv::console {

// The log of a run of statements, one line per step, each starting with the local date and time
// (the system's short date, a blank, the long time), followed by ": " and what it says. A step's
// line can be marked done afterwards. Nobody edits it; it only grows, and follows what is added.
//
// A line is added, and often marked, before every statement, and the log painted: each costs
// little beside a statement. Lines are drawn without the font's shaping where their text reads
// the same without it, and a line keeps its glyphs from its layout to its painting.
class RunLog : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit RunLog(QWidget* parent = nullptr);

    // Adds a line saying text; returns its number.
    int addLine(const QString& text);
    // Marks the step on that line as done: " done" after its date and time, so that what the line
    // says stays as it was written. It adds no line, so it is not announced as a change of the text.
    void markDone(int line);

private:
    class AppendingLayout;
    class SteadyScrollBar;

    // The date and time a line starts with, formatted again only when the second changes: turning
    // the clock into local time and the locale's words took about a tenth of what a deletion
    // costs beside its statement.
    const QString& stamp();

    SteadyScrollBar* m_scrollBar;
    QTextCharFormat m_shaped;
    QTextCharFormat m_unshaped;
    qint64 m_stampSecond = -1;
    QString m_stamp;
};

} // namespace orv::console
