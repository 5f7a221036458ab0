#pragma once

#include <QIcon>
#include <QVariant>

class QPainter;

namespace orv::console {

// The pictures of a state-picture column, drawn here so that they scale with nothing outside:
// 16 pixels square at 100 %, sharp at every screen scale, clear on the grid's white and grey rows.

// The picture for a cell's value: 0 a computer that was scanned, 1 one that never was; none
// for anything else.
QIcon statePicture(const QVariant& value);
// The picture over the column, in place of a caption, and its drawing on 16 units square.
QIcon stateHeaderPicture();
void drawStateHeader(QPainter& painter);

} // namespace orv::console
