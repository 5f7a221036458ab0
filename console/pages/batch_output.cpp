#include "pages/batch_output.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

namespace orv::console {
namespace {

// A message's own line breaks break the line as shown, not the output's line, so that each batch
// keeps one line and its number; copied, they are line breaks again.
QString withinItsLine(const QString& line)
{
    if (!line.contains(u'\n') && !line.contains(u'\r'))
        return line;
    return QString(line)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(u'\n', QChar::LineSeparator);
}

} // namespace

class BatchOutput::Margin : public QWidget {
public:
    explicit Margin(BatchOutput& output) : QWidget(&output), m_output(output) {}

protected:
    void paintEvent(QPaintEvent* event) override { m_output.paintMargin(event); }

private:
    BatchOutput& m_output;
};

BatchOutput::BatchOutput(QWidget* parent) : QPlainTextEdit(parent), m_margin(new Margin(*this))
{
    // Clearing, by a new run or a load, starts the numbers again.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (document()->isEmpty() && m_numbered != 0) {
            m_numbered = 0;
            placeMargin();
        }
    });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int scrolled) {
        if (scrolled)
            m_margin->scroll(0, scrolled);
        else
            m_margin->update(0, rect.y(), m_margin->width(), rect.height());
    });
    placeMargin();
}

void BatchOutput::addLines(const QStringList& lines, bool batches)
{
    if (lines.isEmpty())
        return;
    if (batches) {
        const int digits = marginDigits();
        m_numbered = (document()->isEmpty() ? 0 : blockCount()) + int(lines.size());
        // Placing the margin lays the output out again: only when the numbers gain a digit.
        if (marginDigits() != digits)
            placeMargin();
    }
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString& line : lines)
        shown << withinItsLine(line);
    appendPlainText(shown.join(u'\n'));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// Room for the largest number, and at least for three digits, so that it seldom grows during a run.
int BatchOutput::marginDigits() const
{
    return std::max(3, int(QString::number(m_numbered).size()));
}

int BatchOutput::marginWidth() const
{
    return fontMetrics().horizontalAdvance(QString(marginDigits(), u'9')) + 8;
}

void BatchOutput::placeMargin()
{
    setViewportMargins(marginWidth(), 0, 0, 0);
    const QRect contents = contentsRect();
    m_margin->setGeometry(contents.left(), contents.top(), marginWidth(), contents.height());
}

// Another font gives the numbers another width.
void BatchOutput::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        placeMargin();
}

void BatchOutput::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    placeMargin();
}

void BatchOutput::paintMargin(QPaintEvent* event)
{
    QPainter painter(m_margin);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int right = m_margin->width() - 4;
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && block.blockNumber() < m_numbered;
         block = block.next()) {
        const QRectF shape = blockBoundingGeometry(block).translated(contentOffset());
        if (shape.top() > event->rect().bottom())
            break;
        if (block.isVisible() && shape.bottom() >= event->rect().top())
            painter.drawText(QRect(0, int(shape.top()), right, fontMetrics().height()), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
    }
}

} // namespace orv::console
