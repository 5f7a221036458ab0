/*
 * Paints the small pictures on the tabs and turns a chosen one into an icon. tabIcon wraps a
 * drawing in a function that first sets a thin ink pen, and drawnPicture runs it with a fresh
 * painter for each size not drawn yet, so a drawing may leave pen and brush changed. Shapes
 * painted later cover earlier ones, so the order of calls is part of each picture. Many edges lie
 * on half units because a line one unit wide centred on 1.5 fills exactly the pixel from 1 to 2 at
 * 100 %.
 */
#include "base/tab_pictures.h"

#include "base/drawn_picture.h"
#include "base/statepictures.h"

#include <QPainter>
#include <QPainterPath>

namespace orv::console {
namespace {

// The same ink and blue as drawStateHeader has as its own values; change them together, or the
// computers tab will no longer match the others.
const QColor kInk(60, 60, 60);
const QColor kBlue(88, 139, 196);

} // namespace

namespace tabpictures {

// The grid's picture over its state column: a screen, for the computers.
void computers(QPainter& painter)
{
    drawStateHeader(painter);
}

// Three bars of a chart.
void reports(QPainter& painter)
{
    // The bars differ in top and height but share a base line at 14.5: 8.5 + 6, 3.5 + 11 and 6.5 +
    // 8.
    painter.setBrush(kBlue);
    painter.drawRect(QRectF(1.5, 8.5, 3, 6));
    painter.drawRect(QRectF(6.5, 3.5, 3, 11));
    painter.drawRect(QRectF(11.5, 6.5, 3, 8));
}

// A key: a ring and a toothed shaft.
void licenses(QPainter& painter)
{
    // Two units wide for ring and shaft alike. No brush is set, so the ring stays hollow.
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
    // The middle of each knob along its slider. The sliders lie at 3.5, 8 and 12.5; the first knob
    // covers 8.5 to 11.5 across and hides the line beneath it.
    const qreal knobs[] = {10, 4, 8};
    for (int i = 0; i < 3; ++i) {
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
    // arcTo takes whole degrees, unlike drawPie and drawArc. From the left end at 180 it sweeps
    // through the bottom to the right end at (13.5, 12.5), where the next line goes up.
    body.arcTo(QRectF(2.5, 10.5, 11, 4), 180, 180);
    body.lineTo(13.5, 4);
    painter.setBrush(kBlue);
    painter.drawPath(body);
    painter.setBrush(kBlue.lighter(130));
    // The body's path is left open at the top; this lid, centred on y = 4 where both sides end,
    // closes it.
    painter.drawEllipse(QRectF(2.5, 2, 11, 4));
}

// A page of lines with a pen across it: what was written down.
void changeRecord(QPainter& painter)
{
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(2.5, 1.5, 9, 13));
    for (const qreal y : {4.5, 7.5, 10.5})
        painter.drawLine(QPointF(4.5, y), QPointF(9.5, y));
    painter.setBrush(kBlue);
    QPolygonF pen;
    pen << QPointF(14.5, 5) << QPointF(15.5, 6) << QPointF(9, 12.5) << QPointF(7.5, 13.5) << QPointF(8, 11.5);
    painter.drawPolygon(pen);
}

// A page with its corner folded and an arrow in and out: the configuration as a file.
void configurationFile(QPainter& painter)
{
    painter.setBrush(Qt::white);
    painter.drawPolygon(
        QPolygonF({QPointF(3.5, 1.5), QPointF(9.5, 1.5), QPointF(12.5, 4.5), QPointF(12.5, 14.5), QPointF(3.5, 14.5)}));
    // A polyline is neither closed nor filled, so only the two edges of the fold are added to the
    // page.
    painter.drawPolyline(QPolygonF({QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)}));
    painter.setBrush(kBlue);
    painter.drawPolygon(QPolygonF({QPointF(5, 8), QPointF(8, 8), QPointF(8, 6), QPointF(11, 9.5), QPointF(8, 13),
                                   QPointF(8, 11), QPointF(5, 11)}));
}

// Three connected computers: a network of domains.
void domains(QPainter& painter)
{
    // Links first: the squares then cover their ends, and the lines seem to stop at each
    // computer's edge.
    painter.drawLine(QPointF(8, 4), QPointF(3.5, 12));
    painter.drawLine(QPointF(8, 4), QPointF(12.5, 12));
    painter.drawLine(QPointF(3.5, 12), QPointF(12.5, 12));
    painter.setBrush(kBlue);
    for (const QPointF node : {QPointF(8, 4), QPointF(3.5, 12), QPointF(12.5, 12)})
        painter.drawRect(QRectF(node.x() - 2.5, node.y() - 2.5, 5, 5));
}

// A page of text: every report.
void allReports(QPainter& painter)
{
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(3.5, 1.5, 9, 13));
    for (const qreal y : {4.5, 7.5, 10.5})
        painter.drawLine(QPointF(5.5, y), QPointF(10.5, y));
}

// A gauge with its needle.
void dashboard(QPainter& painter)
{
    painter.setBrush(kBlue);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock, so this is the
    // upper half. The box's centre is (8, 10), where the needle starts.
    painter.drawPie(QRectF(1.5, 3.5, 13, 13), 0, 180 * 16);
    painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8, 10), QPointF(11, 6));
}

// A program's window.
void softwareReports(QPainter& painter)
{
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(1.5, 2.5, 13, 11));
    painter.setBrush(kBlue);
    painter.drawRect(QRectF(1.5, 2.5, 13, 3));
}

// A chip with its pins.
void hardwareReports(QPainter& painter)
{
    // Each line runs right across the canvas; the square painted last hides the middle and leaves
    // the ends as pins on all four sides.
    for (const qreal at : {5.5, 8.0, 10.5}) {
        painter.drawLine(QPointF(at, 1), QPointF(at, 15));
        painter.drawLine(QPointF(1, at), QPointF(15, at));
    }
    painter.setBrush(kInk);
    painter.drawRect(QRectF(3.5, 3.5, 9, 9));
}

// A server: three stacked units, each with its light.
void serverReports(QPainter& painter)
{
    for (int unit = 0; unit < 3; ++unit) {
        // Units start at 1.5, 6 and 10.5. The light, 1.5 high and 1.25 down, sits midway in a unit
        // 4 high.
        const qreal y = 1.5 + 4.5 * unit;
        painter.setBrush(kBlue);
        painter.drawRect(QRectF(2.5, y, 11, 4));
        painter.setBrush(QColor(90, 200, 90));
        painter.drawEllipse(QRectF(10, y + 1.25, 1.5, 1.5));
    }
}

// A pie chart.
void generalReports(QPainter& painter)
{
    painter.setBrush(kBlue);
    // Three quarters from twelve o'clock round to three; the second pie fills the remaining
    // quarter at the upper right.
    painter.drawPie(QRectF(1.5, 1.5, 13, 13), 90 * 16, 270 * 16);
    painter.setBrush(QColor(176, 132, 24));
    painter.drawPie(QRectF(1.5, 1.5, 13, 13), 0, 90 * 16);
}

// A disc: software bought.
void softwareLicenses(QPainter& painter)
{
    painter.setBrush(QColor(200, 200, 210));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(6, 6, 4, 4));
}

// A screen on its stand: the operating system.
void osLicenses(QPainter& painter)
{
    painter.setBrush(kBlue);
    painter.drawRect(QRectF(1.5, 2.5, 13, 9));
    painter.drawLine(QPointF(8, 11.5), QPointF(8, 14));
    painter.drawLine(QPointF(5, 14.5), QPointF(11, 14.5));
}

// A gear.
void parameters(QPainter& painter)
{
    painter.setPen(QPen(kInk, 2.5));
    // Four lines through the centre, turned by 0, 45, 90 and 135 degrees, give eight teeth. save
    // and restore keep the moves from adding up and return the origin to the corner for the
    // circles.
    for (int tooth = 0; tooth < 4; ++tooth) {
        painter.save();
        painter.translate(8, 8);
        painter.rotate(45 * tooth);
        painter.drawLine(QPointF(0, -7), QPointF(0, 7));
        painter.restore();
    }
    painter.setPen(QPen(kInk, 1));
    painter.setBrush(kBlue);
    painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(6.5, 6.5, 3, 3));
}

// A play sign: actions run by the service.
void customActions(QPainter& painter)
{
    painter.setBrush(QColor(90, 170, 90));
    painter.drawPolygon(QPolygonF({QPointF(4.5, 2.5), QPointF(13.5, 8), QPointF(4.5, 13.5)}));
}

// A file with its corner folded.
void scannedFiles(QPainter& painter)
{
    painter.setBrush(Qt::white);
    painter.drawPolygon(
        QPolygonF({QPointF(3.5, 1.5), QPointF(9.5, 1.5), QPointF(12.5, 4.5), QPointF(12.5, 14.5), QPointF(3.5, 14.5)}));
    painter.drawPolyline(QPolygonF({QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)}));
}

// A tree of keys.
void registryKeys(QPainter& painter)
{
    // The branches end at x = 10, inside the boxes that start at 9, so no gap shows between line
    // and key.
    painter.drawPolyline(QPolygonF({QPointF(4, 4), QPointF(4, 12), QPointF(10, 12)}));
    painter.drawLine(QPointF(4, 8), QPointF(10, 8));
    painter.setBrush(QColor(176, 132, 24));
    for (const QPointF node : {QPointF(4, 3.5), QPointF(11.5, 8), QPointF(11.5, 12)})
        painter.drawRect(QRectF(node.x() - 2.5, node.y() - 2, 5, 4));
}

// A person.
void administrators(QPainter& painter)
{
    painter.setBrush(kBlue);
    painter.drawEllipse(QRectF(5, 1.5, 6, 6));
    // The box reaches below the canvas to 20.5, but only its upper half is drawn: the shoulders
    // end flat at 14.5.
    painter.drawPie(QRectF(2.5, 8.5, 11, 12), 0, 180 * 16);
}

// A tick: approved.
void allowedSoftware(QPainter& painter)
{
    painter.setPen(QPen(QColor(40, 150, 40), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6, 12), QPointF(13.5, 3.5)}));
}

// Braces around an identifier.
void allowedGuids(QPainter& painter)
{
    painter.setPen(QPen(kInk, 1.5));
    painter.drawPolyline(QPolygonF({QPointF(5, 2), QPointF(3.5, 3.5), QPointF(3.5, 6.5), QPointF(2, 8),
                                    QPointF(3.5, 9.5), QPointF(3.5, 12.5), QPointF(5, 14)}));
    // The left brace mirrored about the middle, each x becoming 16 - x: 5 turns into 11 and 2 into
    // 14. Change both together.
    painter.drawPolyline(QPolygonF({QPointF(11, 2), QPointF(12.5, 3.5), QPointF(12.5, 6.5), QPointF(14, 8),
                                    QPointF(12.5, 9.5), QPointF(12.5, 12.5), QPointF(11, 14)}));
    painter.setBrush(kBlue);
    painter.drawEllipse(QRectF(6.5, 6.5, 3, 3));
}

// A lifebuoy: help from the vendor.
void vendorSupport(QPainter& painter)
{
    painter.setPen(QPen(QColor(210, 60, 50), 3.5));
    painter.drawEllipse(QRectF(3, 3, 10, 10));
    // Flat caps end each stripe exactly at its angle; square or round ones would lengthen it by
    // half the pen's width on both sides.
    painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::FlatCap));
    // Each white stripe spans 20 degrees (320 sixteenths) centred on a diagonal: the first starts
    // at 45 * 16 - 160 = 560, which is 35 degrees, and ends at 55.
    for (int quarter = 0; quarter < 4; ++quarter)
        painter.drawArc(QRectF(3, 3, 10, 10), (45 + 90 * quarter) * 16 - 160, 320);
}

// An hourglass: how long an item may take.
void waitTime(QPainter& painter)
{
    painter.setBrush(QColor(230, 200, 120));
    // The waist (8, 8) is visited twice, which makes one outline into two triangles meeting at a
    // point.
    painter.drawPolygon(QPolygonF({QPointF(3.5, 1.5), QPointF(12.5, 1.5), QPointF(8, 8), QPointF(12.5, 14.5),
                                   QPointF(3.5, 14.5), QPointF(8, 8)}));
}

// A no-entry sign.
void doNotScan(QPainter& painter)
{
    painter.setPen(QPen(QColor(210, 50, 50), 2));
    painter.drawEllipse(QRectF(2, 2, 12, 12));
    painter.drawLine(QPointF(4, 12), QPointF(12, 4));
}

// A calendar sheet.
void schedule(QPainter& painter)
{
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(1.5, 2.5, 13, 12));
    painter.setBrush(QColor(210, 60, 50));
    painter.drawRect(QRectF(1.5, 2.5, 13, 3));
    // Without an outline each day stays 2 units square; the columns start at 3.5, 7 and 10.5, the
    // rows at 7.5 and 11.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column)
            painter.drawRect(QRectF(3.5 + 3.5 * column, 7.5 + 3.5 * row, 2, 2));
    }
}

// A radar sweeping: the service looks for computers itself.
void activeScanning(QPainter& painter)
{
    painter.setBrush(QColor(40, 110, 60));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.setPen(QPen(QColor(140, 230, 140), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(5, 5, 6, 6));
    painter.drawLine(QPointF(8, 8), QPointF(13, 4));
}

// A padlock.
void domainCredentials(QPainter& painter)
{
    painter.setPen(QPen(kInk, 1.5));
    // The upper half of an oval centred on y = 6. The two lines carry its ends down to 8, behind
    // the body that starts at 7.5.
    painter.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
    painter.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
    painter.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
    painter.setPen(QPen(kInk, 1));
    painter.setBrush(QColor(176, 132, 24));
    painter.drawRect(QRectF(2.5, 7.5, 11, 7));
}

// A key in groups of characters.
void productKeys(QPainter& painter)
{
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(0.5, 4.5, 15, 7));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    for (const qreal x : {2.0, 6.5, 11.0})
        painter.drawRect(QRectF(x, 7, 3, 2));
}

// A magnifying glass: the domains searched.
void domainScanning(QPainter& painter)
{
    painter.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
    // The handle goes first, so that the lens covers its rounded inner end.
    painter.drawLine(QPointF(10, 10), QPointF(14, 14));
    painter.setPen(QPen(kInk, 1.5));
    painter.setBrush(kBlue.lighter(150));
    painter.drawEllipse(QRectF(2, 2, 9, 9));
}

// A funnel: which organisational units are scanned.
void ouFiltering(QPainter& painter)
{
    painter.setBrush(kBlue);
    painter.drawPolygon(QPolygonF({QPointF(1.5, 2.5), QPointF(14.5, 2.5), QPointF(9.5, 8.5), QPointF(9.5, 13.5),
                                   QPointF(6.5, 14.5), QPointF(6.5, 8.5)}));
}

} // namespace tabpictures

QIcon tabIcon(TabPicture picture)
{
    return drawnPicture([picture](QPainter& painter) {
        // Set on every run, since each drawing starts with a new painter; several pictures rely on
        // this pen for their outlines.
        painter.setPen(QPen(kInk, 1));
        picture(painter);
    });
}

} // namespace orv::console
