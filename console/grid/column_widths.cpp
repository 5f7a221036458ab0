/*
 * Works out column widths from plain numbers, without touching a header or view. The caller
 * gathers the ColumnSpace entries and applies the widths, which come back in the same order.
 */
#include "grid/column_widths.h"

#include <algorithm>

namespace orv::console {

int fittedWidth(const ColumnSpace& column)
{
    switch (column.rule) {
    case ColumnKind::Width::Declared: return column.declared;
    case ColumnKind::Width::Caption: return std::max(70, column.caption);
    case ColumnKind::Width::Shared: return 0;
    }
    return 0;
}

QList<int> columnWidths(const QList<ColumnSpace>& columns, int viewportWidth)
{
    // An undeclared width weighs 100, so a column declared 200 gets twice its share, and the sum
    // divided by below is never zero.
    const auto share = [&columns](qsizetype column) {
        return columns[column].declared > 0 ? columns[column].declared : 100;
    };
    QList<int> widths;
    int rest = viewportWidth;
    QList<qsizetype> sharing;
    for (qsizetype column = 0; column < columns.size(); ++column) {
        widths << columns[column].width;
        if (columns[column].rule == ColumnKind::Width::Shared)
            sharing << column;
        else
            rest -= columns[column].width;
    }
    // Each pass settles one column that is too narrow and starts over, since the others' shares
    // change with it. With 300 to share, declared widths 100 and 200 and captions 120 and 80, the
    // first would get 100 and is set to 120; the second then gets the remaining 180.
    for (bool narrowed = true; narrowed && !sharing.isEmpty();) {
        narrowed = false;
        int shares = 0;
        for (const qsizetype column : std::as_const(sharing))
            shares += share(column);
        for (const qsizetype column : std::as_const(sharing)) {
            if (share(column) * std::max(0, rest) / shares < columns[column].caption) {
                widths[column] = columns[column].caption;
                rest -= columns[column].caption;
                sharing.removeOne(column);
                narrowed = true;
                break;
            }
        }
        if (!narrowed) {
            for (const qsizetype column : std::as_const(sharing))
                widths[column] = share(column) * rest / shares;
        }
    }
    return widths;
}

} // namespace orv::console
