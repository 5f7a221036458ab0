/*
 * Builds the grid declarations of ten sheets, and two sets of explanatory notes, without touching
 * the database. Each function returns a fresh declaration by value that names fields, captions and
 * editors, for the caller to pair with a data source. Eight start from editableList, which asks
 * for a new-item row; parameters and itemWaitTime fill in a plain declaration instead, as their
 * rows are fixed. Two of the lists also pass through sortedBy for their initial order.
 */
#include "pages/configuration.h"

#include "pages/declare.h"

namespace orv::console::pages {
namespace {

using Kind = ColumnEditor::Kind;

// Copied into every column that uses it, so changing one built declaration leaves the others
// alone.
const ColumnEditor kWholeNumber{Kind::WholeNumber, 0, 0, {}, nullptr, {}, {}};

// Replaces any initial sort with a single ascending key. The key is the field's name, not its
// caption: "sortorder", not "Sortorder".
GridDeclaration sortedBy(GridDeclaration grid, const char* field)
{
    grid.initialSort = {{QString::fromLatin1(field), Qt::AscendingOrder}};
    return grid;
}

} // namespace

// A const at namespace scope is private to its file unless declared extern first, so the include
// of configuration.h is what lets other files link to these notes.
const QList<NoteLine> kParametersBand{
    {"Service parameters:", true},
    {"To make these changes active you need to restart your orvalis service."},
    {"Listenport: port where the orvalis service is listening for orvtrigger connections (default  9524)"},
    {"Concurrent threads: amount of simultaneous computers scans performed by the service"},
};

const QList<NoteLine> kDoNotScanBand{
    {"Computers included in this list will never be scanned."},
    {"You do not need to restart your service, changes will take up to 15 minutes to be active."},
};

// The one configuration row, edited in place; the service reads it only when it starts.
GridDeclaration parameters()
{
    GridDeclaration grid;
    grid.columns = {column("Listenport", "", kWholeNumber),
                    column("ConcurrentThreads", "Concurrent Threads", kWholeNumber)};
    grid.hiddenButtons = {NavigatorButton::First,  NavigatorButton::PriorPage, NavigatorButton::Prior,
                          NavigatorButton::Next,   NavigatorButton::NextPage,  NavigatorButton::Last,
                          NavigatorButton::Insert, NavigatorButton::Delete,    NavigatorButton::Filter};
    grid.sortable = false;
    grid.columnsMovable = false;
    // With a single row there is no other row to move to, so a change is posted field by field.
    grid.postOnFieldChange = true;
    return grid;
}

GridDeclaration customActions()
{
    return sortedBy(
        editableList({column("Description"), column("Action"), column("Icon"), column("sortorder", "Sortorder"),
                      column("enabled", "Enabled"), column("confirmation", "Confirmation")}),
        "sortorder");
}

GridDeclaration scannedFiles()
{
    return editableList({column("Searchfile", "Filename"), column("Enabled")});
}

GridDeclaration scannedRegistryKeys()
{
    const auto rootKeys = ColumnEditor::fixedList(
        {QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_CURRENT_CONFIG"),
         QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKEY_USERS")});
    return editableList({column("Rootkey", "", rootKeys), column("RegPath"), column("Regvalue"), column("Enabled")});
}

GridDeclaration allowedAdministrators()
{
    return sortedBy(editableList({column("Domain"), column("AdminName", "Administrator account")}), "Domain");
}

GridDeclaration allowedGuids()
{
    return editableList({column("guid", "Guid")});
}

GridDeclaration vendorSupport()
{
    return editableList({column("Vendor"), column("Assetlink")});
}

// The service knows which items it scans: only their intervals are edited.
GridDeclaration itemWaitTime()
{
    // The read-only mark below goes by position: column 0 must stay CFGname, or the interval would
    // be locked and the item's name opened to editing.
    GridDeclaration grid;
    grid.columns = {column("CFGname", "Scanned item"), column("Waitdays", "Scan every X days", kWholeNumber)};
    grid.columns[0].readOnly = true;
    grid.columnsMovable = false;
    return grid;
}

GridDeclaration doNotScan()
{
    return editableList({column("Computername", "Computer name (netbios name)")});
}

GridDeclaration scheduledScanning()
{
    return editableList(
        {column("Computername"), column("Domain"), column("ScaneveryXdays", "Scan every X days", kWholeNumber)});
}

} // namespace orv::console::pages
