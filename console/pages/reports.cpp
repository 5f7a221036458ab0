/*
 * Describes two kinds of grid for reports, one to browse the catalogue and one to edit a chosen
 * list; each function fills in a declaration and returns it by value.
 */
#include "pages/reports.h"

namespace orv::console::pages {

GridDeclaration allReports()
{
    GridDeclaration grid;
    grid.columns = {{QStringLiteral("Reporttitle"), QStringLiteral("Report"), {}, true}};
    grid.hiddenButtons = {NavigatorButton::Insert, NavigatorButton::Delete};
    grid.columnsMovable = false;
    return grid;
}

// The same report may stand on a list twice; the report screens decide what that means.
GridDeclaration reportList(Dataset& reportCatalogue)
{
    GridDeclaration grid;
    // HomepageQuery stores the catalogue's Reportquery value while the lookup shows the matching
    // Reporttitle, so the user picks a title and the row keeps the query's name.
    grid.columns = {
        {QStringLiteral("HomepageQuery"), QStringLiteral("Report"),
         ColumnEditor::lookup(reportCatalogue, QStringLiteral("Reportquery"), QStringLiteral("Reporttitle")), false},
        {QStringLiteral("Sortorder"), QStringLiteral("Sort order"), {}, false},
        {QStringLiteral("Priority"), QStringLiteral("Priority"), ColumnEditor::spin(1, 3), false},
        {QStringLiteral("Showcolor"), QStringLiteral("Color"), {}, false},
        {QStringLiteral("Showpercentage"), QStringLiteral("Show %"), {}, false},
    };
    grid.newItemRow = true;
    grid.initialSort = {{QStringLiteral("Priority"), Qt::AscendingOrder}};
    return grid;
}

} // namespace orv::console::pages
