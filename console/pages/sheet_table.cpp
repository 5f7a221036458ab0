/*
 * Declares the console's tree of sheets as data and turns it into widgets. The grid functions say
 * which columns a list has and how they are edited; group, list, pickAndAdd and own wrap these
 * into definitions, which sheetTable nests into the whole tree. makeSheet then walks one
 * definition and its inner ones, making the kind of sheet each asks for or taking one already made
 * from OwnSheets. The definitions of lists hold pointers to the data module's data sources, so the
 * module must outlive them.
 */
#include "pages/sheet_table.h"

#include "base/sheet.h"
#include "pages/change_record.h"
#include "pages/declare.h"
#include "pages/licences.h"
#include "store/ddmain.h"

namespace orv::console {
namespace {

using namespace pages;
using Kind = ColumnEditor::Kind;
using Notes = ListDefinition::Notes;
namespace picture = tabpictures;

const ColumnEditor kWholeNumber{.kind = Kind::WholeNumber};

// This text and kDoNotScanBand are passed to list with Notes::Band; the notes on domain scanning
// and OU filtering keep the default, Notes::Lines.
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

// The flag true stands on a line that introduces those after it, here the two example names.
const QList<NoteLine> kDomainScanningNotes{
    {"Active Scanning scans ALL computers found in the domains you specify."},
    {"If you want to limit this to certains OU's, please see the \"OU filtering\" tab."},
    {"Example:", true},
    {"Dns name : company.com"},
    {"Netbios name: COMPANY"},
};

const QList<NoteLine> kOuFilteringNotes{
    {"By default Active Scanning scans ALL computers in all domains defined in Domain Scanning."},
    {"If you want to limit this to certains OU's, please fill in the approriate active directory paths. "
     "(only computers in these paths will be scanned)"},
    {"Examples:", true},
    {"dc=COMPANY,dc=COM"},
    {"OU=my computers,dc=COMPANY,dc=COM"},
};

// Works on its own copy of the grid and replaces the whole initialSort, so a sort set earlier is
// dropped rather than kept as a second key. The field is the dataset's name for the column, not
// its caption: custom actions sort by "sortorder", shown as "Sortorder".
GridDeclaration sortedBy(GridDeclaration grid, const char* field)
{
    grid.initialSort = {{QString::fromLatin1(field), Qt::AscendingOrder}};
    return grid;
}

// "All available reports": the report catalogue's titles, read-only.
GridDeclaration allReports()
{
    GridDeclaration grid;
    grid.columns = {{.field = QStringLiteral("Reporttitle"), .caption = QStringLiteral("Report"), .readOnly = true}};
    // The column's readOnly covers its cells only; adding and removing rows is withheld by hiding
    // the buttons for it.
    grid.hiddenButtons = {NavigatorButton::Insert, NavigatorButton::Delete};
    grid.columnsMovable = false;
    return grid;
}

// The dashboard and the four report sections: reports chosen by title from the catalogue. The
// same report may stand on a list twice; the report screens decide what that means.
GridDeclaration reportList(Dataset& reportCatalogue)
{
    GridDeclaration grid;
    // HomepageQuery holds the Reportquery of the chosen report, while the user sees and picks its
    // Reporttitle. The lookup reads the catalogue's dataset, so the titles offered are those of
    // the list "All available reports".
    grid.columns = {
        column("HomepageQuery", "Report",
               ColumnEditor::lookup(reportCatalogue, QStringLiteral("Reportquery"), QStringLiteral("Reporttitle"))),
        column("Sortorder", "Sort order"),
        column("Priority", "Priority", ColumnEditor::spin(1, 3)),
        column("Showcolor", "Color"),
        column("Showpercentage", "Show %"),
    };
    grid.newItemRow = true;
    // Rows start out ordered by Priority, which the spin editor keeps between 1 and 3, so those
    // with 1 come first. Sortorder is an ordinary column here and has no part in this order.
    grid.initialSort = {{QStringLiteral("Priority"), Qt::AscendingOrder}};
    return grid;
}

// The one configuration row, edited in place; the service reads it only when it starts.
GridDeclaration parameters()
{
    GridDeclaration grid;
    grid.columns = {column("Listenport", "", kWholeNumber),
                    column("ConcurrentThreads", "Concurrent Threads", kWholeNumber)};
    // With a single row there is nothing to move to, filter, add or remove, so the buttons for
    // these are hidden; those not listed here stay.
    grid.hiddenButtons = {NavigatorButton::First,  NavigatorButton::PriorPage, NavigatorButton::Prior,
                          NavigatorButton::Next,   NavigatorButton::NextPage,  NavigatorButton::Last,
                          NavigatorButton::Insert, NavigatorButton::Delete,    NavigatorButton::Filter};
    grid.sortable = false;
    grid.columnsMovable = false;
    // No other row exists whose selection could end the edit of this one, so a change is posted
    // field by field.
    grid.postOnFieldChange = true;
    return grid;
}

GridDeclaration scannedRegistryKeys()
{
    // The root key is picked from these five names, while the path and the value beside it are
    // typed freely.
    const auto rootKeys = ColumnEditor::fixedList(
        {QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_CURRENT_CONFIG"),
         QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKEY_USERS")});
    return editableList({column("Rootkey", "", rootKeys), column("RegPath"), column("Regvalue"), column("Enabled")});
}

// The service knows which items it scans: only their intervals are edited.
GridDeclaration itemWaitTime()
{
    GridDeclaration grid;
    grid.columns = {column("CFGname", "Scanned item"), column("Waitdays", "Scan every X days", kWholeNumber)};
    // Goes by position: index 0 is CFGname, the item's name. A column put before it would become
    // the read-only one and leave the name open to editing.
    grid.columns[0].readOnly = true;
    grid.columnsMovable = false;
    return grid;
}

// The list's memory figure is in megabytes: the query divides the bytes by 1024 twice, whatever
// unit its text names after the number. Shown as that number, which sorts as one.
QVariant megabytes(const QVariant& memory)
{
    // Takes the text before the first blank as a whole number: "2048 MB" gives 2048. Where that
    // part is no whole number, as in "1.5 GB", or is empty, as for a null value, the value is
    // returned unchanged, so such a cell still shows what the query gave.
    bool number = false;
    const qlonglong figure = memory.toString().section(u' ', 0, 0).toLongLong(&number);
    return number ? QVariant(figure) : memory;
}

// A sheet that only holds others. What it shows is left at its default, which matches none of the
// three kinds makeSheet looks for, so it becomes a plain Sheet with the name and caption given
// here.
SheetDefinition group(const char* name, const char* caption, TabPicture picture, std::vector<SheetDefinition> sheets)
{
    return {name, caption, picture, {}, std::move(sheets)};
}

// The grid and the notes are taken by value and moved into the definition, but the data source is
// kept as a bare pointer. A list without notes leaves out the last two arguments.
SheetDefinition list(const char* name, const char* caption, TabPicture picture, DataSource* dataSource,
                     GridDeclaration grid, QList<NoteLine> notes = {}, Notes notesAs = Notes::Lines)
{
    return {name, caption, picture, ListDefinition{dataSource, std::move(grid), std::move(notes), notesAs}};
}

SheetDefinition pickAndAdd(const char* name, const char* caption, TabPicture picture, PickAndAddDeclaration declaration)
{
    return {name, caption, picture, std::move(declaration)};
}

// For a sheet built elsewhere: sheet names the member of OwnSheets that points to it, not the
// sheet itself, so the table can be declared without the widgets at hand. Name and caption are
// null because makeSheet reads neither for this kind; the picture is still needed for its tab.
SheetDefinition own(OwnSheet sheet, TabPicture picture, std::vector<SheetDefinition> sheets = {})
{
    return {nullptr, nullptr, picture, sheet, std::move(sheets)};
}

} // namespace

// The returned grid refers to computers through its memory column, so the dataset must outlive the
// grid and its copies.
GridDeclaration computerGrid(const Dataset& computers)
{
    // This column has no field: its value is computed from the row's Memory through megabytes, so
    // there is nothing an edit could be written back to. Because compute returns a number where it
    // can, 512 sorts before 2048, which as text would come after it.
    GridColumn memory{.caption = QStringLiteral("Memory (MB)"),
                      .editor = kWholeNumber,
                      .readOnly = true,
                      .width = 40,
                      .compute = [&computers](int row) { return megabytes(computers.value(row, u"Memory")); }};
    GridDeclaration grid;
    grid.columns = {sized("Notscanned", "", 22, {.kind = Kind::StatePicture}),
                    sized("Computername", "Computer", 80),
                    sized("thedescription", "Description", 100),
                    sized("OS", "OS", 140),
                    sized("Processor", "Processor", 60, {.kind = Kind::Figures}),
                    std::move(memory),
                    sized("Lastseen", "Last seen", 100),
                    sized("Domain", "Domain", 80)};
    // Rows cannot be added or deleted from the navigator here, though several can be selected at
    // once.
    grid.hiddenButtons = {NavigatorButton::Insert, NavigatorButton::Delete};
    grid.multiSelect = true;
    grid.initialSort = {{QStringLiteral("Computername"), Qt::AscendingOrder}};
    return grid;
}

// Builds the definitions only; no widget is made until makeSheet is given them. Inner sheets are
// added in the order they are listed, so moving an entry within a group moves its tab.
std::vector<SheetDefinition> sheetTable(Tdmmain& dmmain)
{
    // The dashboard and the four report sections differ in name, caption, picture and data source;
    // they share one grid declaration and one catalogue, rstallreports. A change in reportList
    // therefore shows on all five.
    const auto reports = [&dmmain](const char* name, const char* caption, TabPicture picture, DataSource* dataSource) {
        return list(name, caption, picture, dataSource, reportList(*dmmain.rstallreports));
    };
    // Nesting goes deeper than a group and its lists: under Domains, the active scanning sheet is
    // one of OwnSheets and still receives two lists of its own, domain scanning and OU filtering.
    return {
        own(&OwnSheets::computers, picture::computers),
        group("tbreports", "Reports", picture::reports,
              {list("pgallreports", "All available reports", picture::allReports, dmmain.dsallreports, allReports()),
               reports("pgdashboard", "Digital dashboard", picture::dashboard, dmmain.dsdigitaldashboard),
               reports("pgsoftwarereports", "Software", picture::softwareReports, dmmain.dssoftwarereports),
               reports("pghardwarereports", "Hardware", picture::hardwareReports, dmmain.dshardwarereports),
               reports("pgserverreports", "Server", picture::serverReports, dmmain.dsserverreports),
               reports("pggeneralreports", "General", picture::generalReports, dmmain.dsgeneralreports)}),
        group(
            "tblicenses", "Licenses", picture::licenses,
            {pickAndAdd("pgsoftwarelicenses", "Software licenses", picture::softwareLicenses, softwareLicenses(dmmain)),
             pickAndAdd("pgoslicenses", "Operating system licenses", picture::osLicenses,
                        operatingSystemLicenses(dmmain))}),
        group(
            "tbconfiguration", "Configuration", picture::configuration,
            {list("pgparameters", "Parameters", picture::parameters, dmmain.dsconfig, parameters(), kParametersBand,
                  Notes::Band),
             list("pgactions", "Custom actions", picture::customActions, dmmain.DSactions,
                  sortedBy(editableList({column("Description"), column("Action"), column("Icon"),
                                         column("sortorder", "Sortorder"), column("enabled", "Enabled"),
                                         column("confirmation", "Confirmation")}),
                           "sortorder")),
             list("pgfiles", "Scanned files", picture::scannedFiles, dmmain.dsfiles,
                  editableList({column("Searchfile", "Filename"), column("Enabled")})),
             list("pgregistry", "Scanned registry keys", picture::registryKeys, dmmain.dsregistry,
                  scannedRegistryKeys()),
             list("pgadmins", "Allowed administrators", picture::administrators, dmmain.dsadmins,
                  sortedBy(editableList({column("Domain"), column("AdminName", "Administrator account")}), "Domain")),
             pickAndAdd("pgallowedsoftware", "Allowed software", picture::allowedSoftware, allowedSoftware(dmmain)),
             list("pgallowedguids", "Allowed GUIDS", picture::allowedGuids, dmmain.dsapprovedguids,
                  editableList({column("guid", "Guid")})),
             list("pgvendorsupport", "Vendor support", picture::vendorSupport, dmmain.dsassetlinks,
                  editableList({column("Vendor"), column("Assetlink")})),
             list("pgchangerecord", "Change record", picture::changeRecord, dmmain.dschangerecord, changeRecordGrid()),
             own(&OwnSheets::configurationFile, picture::configurationFile)}),
        group(
            "tbscanoptions", "Scan options", picture::scanOptions,
            {list("pgwaittime", "Item wait time", picture::waitTime, dmmain.dsrstwaittime, itemWaitTime()),
             list("pgdonotscan", "Do NOT scan these computers", picture::doNotScan, dmmain.DSDonotscan,
                  editableList({column("Computername", "Computer name (netbios name)")}), kDoNotScanBand, Notes::Band),
             list("pgschedule", "Scheduled scanning", picture::schedule, dmmain.dsschedule,
                  editableList({column("Computername"), column("Domain"),
                                column("ScaneveryXdays", "Scan every X days", kWholeNumber)}))}),
        own(&OwnSheets::scripts, picture::scripts),
        group("tbdomains", "Domains", picture::domains,
              {own(&OwnSheets::activeScanning, picture::activeScanning,
                   {list("pgdomainscanning", "Domain scanning", picture::domainScanning, dmmain.Dsactivescandomains,
                         editableList(
                             {column("Domainname", "Domain DNS name"), column("Netbiosname", "Domain NetbiosName")}),
                         kDomainScanningNotes),
                    list("pgoufiltering", "OU filtering", picture::ouFiltering, dmmain.dsactivescanou,
                         editableList({column("OU", "Only scan these Active Directory paths")}), kOuFilteringNotes)}),
               own(&OwnSheets::domainCredentials, picture::domainCredentials),
               list("pgproductkeys", "Product keys", picture::productKeys, dmmain.dsserials,
                    editableList({column("Product"), column("Regkey"), column("Enabled")}))}),
    };
}

// Makes the sheet for one definition, with its inner sheets already added. A sheet taken from
// OwnSheets is not new: calling this twice for the same definition returns the same widget and
// adds its inner sheets to it again. The member must be set before the call where the definition
// has inner sheets, as they are added through that pointer.
Sheet* makeSheet(const SheetDefinition& definition, const OwnSheets& ownSheets, const Confirm& confirm,
                 const ShowMessage& showMessage)
{
    Sheet* sheet = nullptr;
    // Each get_if gives null unless the definition holds that very kind, so one branch at most
    // matches, whatever their order. In the branch for OwnSheet, made points to a pointer to
    // member: the first star applies that member to ownSheets, the second reads it from the
    // variant.
    if (const auto* oneList = std::get_if<ListDefinition>(&definition.shows))
        sheet = new ListSheet(definition.name, definition.caption, *oneList, confirm, showMessage);
    else if (const auto* twoLists = std::get_if<PickAndAddDeclaration>(&definition.shows))
        sheet = new PickAndAdd(definition.name, definition.caption, *twoLists, confirm, showMessage);
    else if (const auto* made = std::get_if<OwnSheet>(&definition.shows))
        sheet = ownSheets.**made;
    else
        sheet = new Sheet(definition.name, definition.caption);
    // Each inner sheet is complete, with its own inner ones, before it is added. Its picture is
    // used here, by the sheet that holds it; the picture of the outermost definition is not used,
    // so whoever places that sheet has to take it from the definition.
    for (const auto& inner : definition.sheets)
        sheet->addSheet(makeSheet(inner, ownSheets, confirm, showMessage), tabIcon(inner.picture));
    return sheet;
}

} // namespace orv::console
