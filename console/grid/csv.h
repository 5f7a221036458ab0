#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace orv::console {

class GridModel;

// Rows as CSV text the way spreadsheet programs read it: UTF-8 with a byte order mark, fields
// separated by commas, quoted where they hold a comma, quote or line break (quotes doubled),
// lines ended by CR LF. A field that a spreadsheet would take as a formula gets a leading
// apostrophe, so that it shows as the text it is.
QByteArray csvText(const QList<QStringList>& rows);

// What a grid shows, after its filter and sort, as the rows of a CSV file: the captions of the
// columns given, in their order, then the text of each row's cells, without the new-item row.
QList<QStringList> csvRows(const GridModel& model, const QList<int>& columns);

} // namespace orv::console
