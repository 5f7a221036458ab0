/*
 * Builds a white panel that stacks its lines of text from top to bottom as wrapping labels.
 */
#include "pages/band.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orv::console {

Band::Band(const QList<BandLine>& lines, QWidget* parent) : QWidget(parent)
{
    // A child widget does not fill its background by default; without this the white Window colour
    // would not show.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    for (const auto& [text, bold] : lines) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        // Keeps Qt from detecting rich text, so markup characters appear as written.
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

} // namespace orv::console
