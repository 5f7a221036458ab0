#pragma once

#include "grid/column_kinds.h"

#include <QList>

namespace orv::console {

// One column of a grid as its width is worked out, in pixels: how its kind takes width, the width
// its declaration gives (0 for none), what its caption needs, and its width now.
struct ColumnSpace {
    ColumnKind::Width rule;
    int declared;
    int caption;
    int width = 0;
};

// The width a column takes when the grid is fitted: a picture its declared width, a number or a
// check box what its caption needs (70 at least); a text column, which shares, none of its own.
int fittedWidth(const ColumnSpace& column);

// Each column's width in a viewport that wide. Text columns share what the others leave (each at
// the width it has now, which the user may have changed), in the proportions of their declared
// widths (equally where none is declared), each at least as wide as its caption: a column whose
// share is narrower keeps its caption's width, and the others share what is left after it. A
// grid too narrow for its columns scrolls sideways rather than squeezing them past their captions.
QList<int> columnWidths(const QList<ColumnSpace>& columns, int viewportWidth);

} // namespace orv::console
