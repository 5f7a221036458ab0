#pragma once

#include <QPlainTextEdit>

namespace orv::console {

// A script run's output: one line per batch, each numbered in a margin by its batch, so that a
// line can be matched to its batch without changing what the line says. Lines after the batches'
// (how the run ended) have no number. Follows what is added, so that the end of a run is in sight.
class BatchOutput : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit BatchOutput(QWidget* parent = nullptr);

    // Adds the lines at the end, numbered as batches when batches is set. A line break within a
    // line breaks it as shown only: it stays one line, with one number.
    void addLines(const QStringList& lines, bool batches);
    // The lines that are numbered.
    int numbered() const { return m_numbered; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Margin;

    int marginDigits() const;
    int marginWidth() const;
    void placeMargin();
    void paintMargin(QPaintEvent* event);

    Margin* m_margin;
    int m_numbered = 0;
};

} // namespace orv::console
