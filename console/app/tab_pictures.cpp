/*
 * Draws 16 by 16 pixel icons at run time. tabPicture looks up the tab's name in a small table of
 * drawing functions and passes the match to drawn, which prepares a transparent pixmap and a
 * painter and lets the function fill it. The functions rely on the pen and antialiasing set there
 * and change pen or brush only for their own picture, since the painter is new each time.
 */
#include "app/tab_pictures.h"

#include "grid/statepictures.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace orv::console {
namespace {

const QColor kInk(60, 60, 60);
const QColor kBlue(88, 139, 196);

QPixmap drawn(const std::function<void(QPainter&)>& draw)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kInk, 1));
    draw(painter);
    return picture;
}

// Three bars of a chart.
void reports(QPainter& painter)
{
    painter.setBrush(kBlue);
    // The bars share a base line at 14.5: 8.5 + 6, 3.5 + 11 and 6.5 + 8. Half coordinates centre
    // the one-pixel pen on a pixel, which keeps the edges sharp under antialiasing.
    painter.drawRect(QRectF(1.5, 8.5, 3, 6));
    painter.drawRect(QRectF(6.5, 3.5, 3, 11));
    painter.drawRect(QRectF(11.5, 6.5, 3, 8));
}

// A key: a ring and a toothed shaft.
void licenses(QPainter& painter)
{
    painter.setPen(QPen(QColor(176, 132, 24), 2));
    painter.drawEllipse(QRectF(1.5, 4.5, 6, 6));
    painter.drawLine(QPointF(7.5, 7.5), QPointF(14.5, 7.5));
    painter.drawLine(QPointF(12.5, 7.5), QPointF(12.5, 10.5));
    painter.drawLine(QPointF(14.5, 7.5), QPointF(14.5, 10.5));
}

// Three sliders: settings.
void configuration(QPainter& painter)
{
    painter.setBrush(kBlue);
    const qreal knobs[] = {10, 4, 8};
    for (int i = 0; i < 3; ++i) {
        // The rows lie at 3.5, 8 and 12.5; the first knob, centred on x = 10, spans 8.5 to 11.5.
        const qreal y = 3.5 + 4.5 * i;
        painter.drawLine(QPointF(1.5, y), QPointF(14.5, y));
        painter.drawRect(QRectF(knobs[i] - 1.5, y - 2, 3, 4));
    }
}

// A clock: how often items are scanned.
void scanOptions(QPainter& painter)
{
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8, 8), QPointF(8, 4));
    painter.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

// A database cylinder.
void scripts(QPainter& painter)
{
    QPainterPath body;
    body.moveTo(2.5, 4);
    body.lineTo(2.5, 12.5);
    // Starts at the left end of the oval, (2.5, 12.5), where the side line stopped, and sweeps
    // through the bottom to (13.5, 12.5).
    body.arcTo(QRectF(2.5, 10.5, 11, 4), 180, 180);
    body.lineTo(13.5, 4);
    painter.setBrush(kBlue);
    painter.drawPath(body);
    painter.setBrush(kBlue.lighter(130));
    // Painted last, so that the lighter lid, centred on y = 4 where the sides end, covers the open
    // top of the body.
    painter.drawEllipse(QRectF(2.5, 2, 11, 4));
}

// Three connected computers: a network of domains.
void domains(QPainter& painter)
{
    // The lines come first, so that the boxes cover their ends.
    painter.drawLine(QPointF(8, 4), QPointF(3.5, 12));
    painter.drawLine(QPointF(8, 4), QPointF(12.5, 12));
    painter.drawLine(QPointF(3.5, 12), QPointF(12.5, 12));
    painter.setBrush(kBlue);
    for (const QPointF node : {QPointF(8, 4), QPointF(3.5, 12), QPointF(12.5, 12)})
        painter.drawRect(QRectF(node.x() - 2.5, node.y() - 2.5, 5, 5));
}

} // namespace

QIcon tabPicture(QStringView tabName)
{
    // This tab borrows the grids' own header picture, so the two stay alike.
    if (tabName == u"tbcomputers")
        return QIcon(stateHeaderPicture());
    const std::pair<QStringView, void (*)(QPainter&)> pictures[]{
        {u"tbreports", reports},         {u"tblicenses", licenses}, {u"tbconfiguration", configuration},
        {u"tbscanoptions", scanOptions}, {u"tbscripts", scripts},   {u"tbdomains", domains},
    };
    for (const auto& [name, draw] : pictures) {
        if (name == tabName)
            return QIcon(drawn(draw));
    }
    return {};
}

} // namespace orv::console
