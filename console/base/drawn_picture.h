#pragma once

#include <QIcon>

#include <functional>

class QPainter;

namespace orv::console {

// A picture that draw paints on a canvas of 16 by 16 units, antialiased, drawn anew at the pixels
// of each size and screen scale it is shown at: on a screen at 150 % or 200 % it stays as sharp
// as at 100 %, where a 16-pixel bitmap would be enlarged and blurred.
QIcon drawnPicture(std::function<void(QPainter&)> draw);

} // namespace orv::console
