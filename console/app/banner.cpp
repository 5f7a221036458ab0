/*
 * Builds a fixed strip whose version label is a real child widget, while the program name and the
 * bottom edge line are painted by hand over the background fill. The label starts without text;
 * the window that holds the banner sets it through lblversion.
 */
#include "app/banner.h"

#include <QLabel>
#include <QPainter>

namespace orv::console {

Banner::Banner(QWidget* parent) : QFrame(parent), lblversion(new QLabel(this))
{
    setFixedHeight(57);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(88, 139, 196));
    setPalette(colours);

    lblversion->setObjectName(QStringLiteral("lblversion"));
    lblversion->setGeometry(10, 38, 66, 11);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(9);
    lblversion->setFont(font);
    lblversion->setAttribute(Qt::WA_TranslucentBackground);
    QPalette text = lblversion->palette();
    text.setColor(QPalette::WindowText, Qt::black);
    lblversion->setPalette(text);
}

void Banner::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 4, width() - 20, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvalis"));
    painter.setPen(QColor(63, 63, 63));
    // Rows count from 0, so at a height of 57 the last visible one is 56; a line at height() would
    // fall outside the widget.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

} // namespace orv::console
