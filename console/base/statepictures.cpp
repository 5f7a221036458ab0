/*
 * Draws the pictures for a grid's state column: round badges for the cells and a small monitor for
 * the header. The icons are function statics, made on the first call and then handed out as shared
 * copies.
 */
#include "base/statepictures.h"

#include "base/drawn_picture.h"

#include <QPainter>
#include <QPainterPath>

namespace orv::console {
namespace {

// A round badge: a green tick for scanned, a grey question mark for never scanned.
QIcon badge(const QColor& fill, bool scanned)
{
    // Captured by value: the icon keeps this function and runs it whenever a new size is needed,
    // long after badge has returned.
    return drawnPicture([fill, scanned](QPainter& painter) {
        painter.setPen(QPen(fill.darker(140), 1));
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (scanned) {
            QPainterPath tick;
            tick.moveTo(4.5, 8.5);
            tick.lineTo(7, 11);
            tick.lineTo(11.5, 5.5);
            painter.drawPath(tick);
        } else {
            QFont font = painter.font();
            // In pixels, which here are canvas units, so the mark scales with the badge: 11 of 16
            // units, or 22 pixels at 200 %.
            font.setPixelSize(11);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        }
    });
}

} // namespace

QIcon statePicture(const QVariant& value)
{
    static const QIcon scanned = badge(QColor(46, 160, 67), true);
    static const QIcon notScanned = badge(QColor(150, 150, 150), false);
    // Must come before the switch: toInt gives 0 for a null value, which would show it as scanned.
    if (value.isNull())
        return {};
    switch (value.toInt()) {
    case 0: return scanned;
    case 1: return notScanned;
    default: return {};
    }
}

// A small monitor: what the column tells about.
void drawStateHeader(QPainter& painter)
{
    const QColor ink(60, 60, 60);
    painter.setPen(ink);
    painter.setBrush(QColor(88, 139, 196));
    painter.drawRect(QRectF(1.5, 2.5, 13, 9));
    painter.fillRect(QRectF(6, 12, 4, 2), ink);
    painter.fillRect(QRectF(4, 14, 8, 1), ink);
}

QIcon stateHeaderPicture()
{
    static const QIcon picture = drawnPicture(drawStateHeader);
    return picture;
}

} // namespace orv::console
