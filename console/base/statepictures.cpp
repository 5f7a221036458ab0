/*
 * Paints the small pictures for a grid's state column and its header. Each is drawn once, on first
 * use, and kept in a function-local static, so later calls only hand out copies of the same
 * pixmap. The first call needs a running QGuiApplication, as pixmaps do.
 */
#include "base/statepictures.h"

#include <QPainter>
#include <QPainterPath>

namespace orv::console {
namespace {

constexpr int kSize = 16;

QPixmap blank()
{
    // A new pixmap holds undefined pixels, so it is cleared before anything is painted on it.
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    return picture;
}

// A round badge: a green tick for scanned, a grey question mark for never scanned.
QPixmap badge(const QColor& fill, bool scanned)
{
    QPixmap picture = blank();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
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
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, QStringLiteral("?"));
    }
    return picture;
}

} // namespace

QPixmap statePicture(const QVariant& value)
{
    static const QPixmap scanned = badge(QColor(46, 160, 67), true);
    static const QPixmap notScanned = badge(QColor(150, 150, 150), false);
    // Tested first because a null value converts to 0, which would show the tick.
    if (value.isNull())
        return {};
    switch (value.toInt()) {
    case 0: return scanned;
    case 1: return notScanned;
    default: return {};
    }
}

// A small monitor: what the column tells about.
QPixmap stateHeaderPicture()
{
    static const QPixmap picture = [] {
        QPixmap monitor = blank();
        QPainter painter(&monitor);
        painter.setPen(QColor(60, 60, 60));
        painter.setBrush(QColor(88, 139, 196));
        // The pen adds a pixel to the size given, so the screen covers columns 1 to 14 and rows 2
        // to 11. The stand follows in rows 12 and 13, the foot in row 14.
        painter.drawRect(1, 2, 13, 9);
        painter.fillRect(6, 12, 4, 2, QColor(60, 60, 60));
        painter.fillRect(4, 14, 8, 1, QColor(60, 60, 60));
        return monitor;
    }();
    return picture;
}

} // namespace orv::console
