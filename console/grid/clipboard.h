#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace orv::console {

// Cells as spreadsheets put them on the clipboard and take them from it: a line per row, each
// ended by a line break, cells separated by tabs; a cell that holds a tab or a line break, or
// starts with a quote, is quoted, with its quotes doubled.
QString spreadsheetText(const QList<QStringList>& rows);

// The rows of cells in such text. The line break that ends the last row starts no row of its own
// (a single cell copied from a spreadsheet is one cell, not two lines); a line break of any form
// (CR LF, LF, CR, or a Unicode line or paragraph separator) ends a row. A quote that opens a cell and is never closed
// before a tab or a line break is part of the cell's text. Empty text holds no rows.
QList<QStringList> spreadsheetCells(QStringView text);

} // namespace orv::console
