/*
 * Builds a strip without a parent; the layout or widget it is put into must take it over.
 */
#include "pages/tool_strip.h"

#include <QHBoxLayout>
#include <QWidget>

namespace orv::console {

QWidget* toolStrip(std::initializer_list<QWidget*> tools)
{
    auto* strip = new QWidget;
    strip->setFixedHeight(27);
    strip->setAutoFillBackground(true);
    QPalette white = strip->palette();
    white.setColor(QPalette::Window, Qt::white);
    strip->setPalette(white);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(2, 1, 2, 1);
    for (QWidget* tool : tools)
        layout->addWidget(tool);
    // The stretch takes the spare width, so the tools stay together at the left.
    layout->addStretch();
    return strip;
}

} // namespace orv::console
