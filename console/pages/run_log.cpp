#include "pages/run_log.h"

#include "pages/unshaped_text.h"

#include <QDateTime>
#include <QLocale>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <functional>

namespace orv::console {

// A scroll bar that, while a line is added, paints again only if it then looks different. Adding a
// line widens the range and then moves to its end, which looks the same once the slider is at its
// smallest: painting the bar for each line was about a tenth of a deletion's cost beside its
// statement.
class RunLog::SteadyScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

    void holdWhile(const std::function<void()>& change)
    {
        m_holding = true;
        change();
        m_holding = false;
        if (look() != m_painted)
            update();
    }

protected:
    void sliderChange(SliderChange change) override
    {
        if (!m_holding)
            QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* event) override
    {
        m_painted = look();
        QScrollBar::paintEvent(event);
    }

private:
    // The slider, and whether each arrow can move it.
    struct Look {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
    }

    bool m_holding = false;
    Look m_painted;
};

// A layout that lays out only the new line when a line is added at the end. Qt takes the change
// for one of the line before too, as its end moved, and lays that one out again and paints it,
// though it reads and shows the same.
class RunLog::AppendingLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        const QTextBlock last = document()->lastBlock();
        // The separator that ends the line before, then the new line's text, which is never empty.
        const bool appended = charsRemoved == 0 && from == last.position() - 1 && charsAdded == last.length()
                              && last.length() > 1 && document()->blockCount() == m_blockCount + 1;
        m_blockCount = document()->blockCount();
        if (appended)
            QPlainTextDocumentLayout::documentChanged(last.position(), 0, charsAdded - 1);
        else
            QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }

private:
    int m_blockCount = 1;
};

RunLog::RunLog(QWidget* parent) : QPlainTextEdit(parent)
{
    auto* log = new QTextDocument(this);
    log->setDocumentLayout(new AppendingLayout(log));
    setDocument(log);
    setReadOnly(true);
    // Nobody edits the log: each line added would only lengthen the list of steps to undo.
    document()->setUndoRedoEnabled(false);
    m_scrollBar = new SteadyScrollBar;
    setVerticalScrollBar(m_scrollBar);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_unshaped.setFontStyleStrategy(QFont::PreferNoShaping);
}

int RunLog::addLine(const QString& text)
{
    const QString line = stamp() + QStringLiteral(": ") + text;
    // Shaping a line, for its layout and again when it is marked, cost more than drawing it.
    const QTextCharFormat& format = readsUnshaped(line) ? m_unshaped : m_shaped;
    if (currentCharFormat() != format)
        setCurrentCharFormat(format);
    m_scrollBar->holdWhile([&] { appendPlainText(line); });
    // Laid out as it was added; drawn, and laid out again when marked, from the same glyphs.
    document()->lastBlock().layout()->setCacheEnabled(true);
    return blockCount() - 1;
}

void RunLog::markDone(int line)
{
    const QSignalBlocker quiet(this);
    const QTextBlock block = document()->findBlockByNumber(line);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + int(block.text().indexOf(QStringLiteral(": "))));
    cursor.insertText(QStringLiteral(" done"));
}

const QString& RunLog::stamp()
{
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second != m_stampSecond) {
        m_stampSecond = second;
        const QLocale locale = QLocale::system();
        const QDateTime now = QDateTime::fromSecsSinceEpoch(second);
        m_stamp =
            locale.toString(now.date(), QLocale::ShortFormat) + u' ' + locale.toString(now.time(), QLocale::LongFormat);
    }
    return m_stamp;
}

} // namespace orv::console
