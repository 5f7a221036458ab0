/*
 * Builds the explanatory texts, white panels and tool strips placed around a page's content. Note
 * lines become wrapped labels in a plain block or a white band; a block can also be wrapped in a
 * scroll area that shrinks when the window is short. Widgets made without a parent belong to
 * whatever layout or parent the caller gives them.
 */
#include "base/panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv::console {
namespace {

void addLines(QVBoxLayout* layout, const QList<NoteLine>& lines, QWidget* parent)
{
    for (const auto& [text, bold] : lines) {
        auto* label = new QLabel(QString::fromLatin1(text), parent);
        // Keeps a '<' or '&' in a note from being taken as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        if (bold) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        layout->addWidget(label);
    }
}

void makeWhite(QWidget* panel)
{
    panel->setAutoFillBackground(true);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, Qt::white);
    // Set along with the white: a dark colour scheme's light text would be unreadable on it. Child
    // labels inherit both colours.
    colours.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(colours);
}

class GivingWay : public QScrollArea {
public:
    explicit GivingWay(QWidget* notes)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setWidget(notes);
        viewport()->setAutoFillBackground(false); // the page or the notes' own background shows
        // Maximum makes sizeHint the upper limit: notes that need 90 pixels get 90 at most, and
        // shrink towards minimumSizeHint when space is short.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }

    QSize sizeHint() const override
    {
        // Before the first layout the viewport may have no width yet, so the notes' own preferred
        // width stands in.
        const int width = viewport()->width() > 0 ? viewport()->width() : widget()->sizeHint().width();
        return {QScrollArea::sizeHint().width(),
                widget()->hasHeightForWidth() ? widget()->heightForWidth(width) : widget()->sizeHint().height()};
    }
    QSize minimumSizeHint() const override
    {
        // Two lines of text stay visible however small the window: 32 pixels for a font 16 high.
        return {QScrollArea::minimumSizeHint().width(), 2 * fontMetrics().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        // Without this the layout would keep the height worked out for the old width.
        updateGeometry(); // the text's height follows the width
    }
};

} // namespace

QWidget* givingWay(QWidget* notes)
{
    return new GivingWay(notes);
}

QWidget* noteBlock(const QList<NoteLine>& lines, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    addLines(layout, lines, block);
    return block;
}

QWidget* whitePanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    makeWhite(panel);
    return panel;
}

Band::Band(const QList<NoteLine>& lines, QWidget* parent) : QWidget(parent)
{
    makeWhite(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    addLines(layout, lines, this);
}

QWidget* toolStrip(std::initializer_list<QWidget*> tools)
{
    QWidget* strip = whitePanel();
    strip->setFixedHeight(27);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(2, 1, 2, 1);
    for (QWidget* tool : tools)
        layout->addWidget(tool);
    // Takes up the spare width, so that the tools stay together at the left.
    layout->addStretch();
    return strip;
}

QWidget* labelFor(QWidget* control, const QString& text)
{
    auto* label = new QLabel(text);
    label->setBuddy(control);
    return label;
}

} // namespace orv::console
