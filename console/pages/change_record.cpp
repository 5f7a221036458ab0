/*
 * Declares the grid of recorded changes: its columns and captions, none of them editable, no
 * insert or delete button, and the highest RecordID on top.
 */
#include "pages/change_record.h"

#include "pages/declare.h"

namespace orv::console {

GridDeclaration changeRecordGrid()
{
    using pages::column;
    GridDeclaration grid;
    grid.columns = {column("RecordID", "No."), column("ChangedUTC", "When (UTC)"),
                    column("Login"),           column("WindowsAccount", "Windows account"),
                    column("Action"),          column("Tablename", "Table"),
                    column("Rowkey", "Row"),   column("Changes", "Before and after")};
    // Done over the finished list, so that a column added above is read-only too.
    for (auto& shown : grid.columns)
        shown.readOnly = true;
    grid.hiddenButtons = {NavigatorButton::Insert, NavigatorButton::Delete};
    grid.initialSort = {{QStringLiteral("RecordID"), Qt::DescendingOrder}};
    return grid;
}

} // namespace orv::console
