// The editable sheets driven as a person drives them: clicks, typing at once, Tab, Enter,
// Escape, switching sheet, closing the window; then the table is compared with the rows
// expected, so that a change in any other row, or a row added or lost, shows.

#include "qt_printing.h"
#include "sheets.h"
#include "window_parts.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace orv::console {
namespace {

using testing::Engine;
using testing::Sheets;

// Drives editable grids with mouse and key events and checks the database afterwards. Each entry
// of kCases runs once per engine: the test body executes the setup SQL, reads the rows as a
// baseline, shows the sheet, hands the grid to the entry's lambda, then reads the rows again. The
// result must equal the baseline less the removed rows plus the added ones, with no message left
// behind. The lambdas stand outside the fixture, so they reach the window and the input helpers
// through its public members.
class GridInput;

// Rows are compared as text, the selected columns joined by "|" and NULL written as "-": a
// schedule row with a name and nothing else reads "PC3|-|-".
struct InputCase {
    const char* name;
    const char* sheet;
    const char* grid;
    // Run twice, before the sheet is shown and after the input. Both results are sorted in the
    // test, so ORDER BY does not decide the outcome; a column left out of the SELECT goes
    // unchecked.
    const char* rows;  // the table's rows, as compared
    // Runs before the baseline is read, so rows inserted here count as already present and do not
    // belong in added. Empty where the fixture's own rows are enough.
    const char* setup; // statements run before the sheet is shown
    // Returns nothing, as the ASSERT macros need. A failed ASSERT inside leaves just the lambda or
    // helper it stands in; the test body still goes on to compare the rows.
    std::function<void(GridInput& sheets, DataGrid* grid)> act;
    // Rows as they read before the input. A changed row is listed twice: its old text here, its
    // new text in added. Both lists empty means the table must stay as it was.
    QStringList removed;
    QStringList added;
};

class GridInput : public Sheets, public ::testing::WithParamInterface<std::tuple<InputCase, Engine>> {
protected:
    // GetParam is static and the parameter is set before the fixture is built, so the engine can
    // be handed to the base class here.
    GridInput() : Sheets(std::get<1>(GetParam())) {}

public:
    using Sheets::cell;
    using Sheets::click;
    using Sheets::clickBox;
    using Sheets::press;
    using Sheets::rowOf;
    using Sheets::typeKeys;

    // Makes the row current first, so that the click that follows lands on a selected row.
    static void clickInCurrentRow(DataGrid* grid, const char* key, const char* keyText, const char* caption)
    {
        // The row is looked up by its text, since its number depends on the sort order and on the
        // new-item row at the top.
        const int row = rowOf(grid, key, keyText);
        grid->view()->setCurrentIndex(cell(grid, row, key));
        click(grid, row, caption);
    }

    // A second click on a cell, which opens its editor once no double click can follow.
    static void openBySecondClick(DataGrid* grid, const char* key, const char* keyText, const char* caption)
    {
        clickInCurrentRow(grid, key, keyText, caption);
        // Until the double-click interval has passed, the view may still be waiting to see whether
        // the click is half of a double click; the 50 ms are a margin on top.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // Fails here, with the column's name, rather than later as a puzzling difference in the
        // rows. The caller's lambda carries on after the failure.
        ASSERT_TRUE(grid->view()->indexWidget(grid->view()->currentIndex())) << "no editor on " << caption;
    }

    // Lets a lambda close the window, which it cannot reach itself.
    void closeWindow() { window->close(); }

    // Selects the sheet's tab, and its group's, with a click on each.
    void showSheet(const char* sheet)
    {
        QList<QTabWidget*> tabs;
        // Climbs from the sheet to the main page, so the inner tab is clicked before its group's.
        // A name that matches no sheet ends the loop at once and nothing is clicked.
        for (QWidget* page = testing::sheetNamed(*window, QString::fromLatin1(sheet)); page && page != window->mainpage;
             page = page->parentWidget()) {
            // A QTabWidget keeps its pages in an inner stacked widget, so the tab widget that owns
            // a page is the page's grandparent, not its parent.
            if (auto* owner =
                    qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr)) {
                QTabBar* bar = owner->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(owner->indexOf(page)).center());
            }
        }
    }
};

// clang-format off
const InputCase kCases[] = {
    {"TypingAtOnceAfterAClickOnLicencesEditsThatRow", "pgsoftwarelicenses", "dssoftwarelicenses",
     "SELECT softwareName, softwareVersion, Nrlicenses, Priceperlicense FROM tblLicenses ORDER BY 1",
     "INSERT INTO tblLicenses (softwareName, softwareVersion, Nrlicenses, Priceperlicense) VALUES"
     " ('Office', '16.0', 200, 10), ('Viewer', '1.2', 5, 10);",
     [](GridInput&, DataGrid* grid) {
         // Office's 200 begins with the 20 typed below. Keys taken as the view's search instead of
         // as input would move to that row; the right result changes Viewer from 5 to 20, not to
         // 520.
         GridInput::clickInCurrentRow(grid, "Software", "Viewer", "# Purchased");
         GridInput::typeKeys(QStringLiteral("20"));
         // No Enter comes before this: the click on another row must both close the open editor
         // and write the row.
         GridInput::click(grid, GridInput::rowOf(grid, "Software", "Office"), "Software");
     },
     {"Viewer|1.2|5|10"},
     {"Viewer|1.2|20|10"}},
    {"TypingAtOnceAfterAClickOnWaitTimeEditsThatRow", "pgwaittime", "dsrstwaittime",
     "SELECT CFGname, Waitdays FROM TsysWaittime ORDER BY 1", "",
     [](GridInput&, DataGrid* grid) {
         GridInput::clickInCurrentRow(grid, "Scanned item", "BIOS", "Scan every X days");
         GridInput::typeKeys(QStringLiteral("14"));
         GridInput::click(grid, GridInput::rowOf(grid, "Scanned item", "SOFTWARE"), "Scanned item");
     },
     {"BIOS|7"},
     {"BIOS|14"}},
    {"TypingAtOnceAfterAClickOnAdministratorsEditsThatRow", "pgadmins", "dsadmins",
     "SELECT Domain, AdminName FROM tsysadmins ORDER BY 1", "INSERT INTO tsysadmins (Domain, AdminName) VALUES ('HQ', 'helpdesk');",
     [](GridInput&, DataGrid* grid) {
         // The helpdesk row from the setup starts with the same letter as the text typed, so a key
         // treated as a search would land there instead of editing ALPHA.
         GridInput::clickInCurrentRow(grid, "Domain", "ALPHA", "Administrator account");
         GridInput::typeKeys(QStringLiteral("hq admins"));
         GridInput::press(Qt::Key_Enter);
         GridInput::click(grid, GridInput::rowOf(grid, "Domain", "ZETA"), "Domain");
     },
     {"ALPHA|ann"},
     {"ALPHA|hq admins"}},
    {"F2GoesOnFromTheEndOfTheText", "pgadmins", "dsadmins", "SELECT Domain, AdminName FROM tsysadmins ORDER BY 1", "",
     [](GridInput&, DataGrid* grid) {
         GridInput::clickInCurrentRow(grid, "Domain", "ZETA", "Administrator account");
         // F2 puts the cursor behind the text, so bob and -x give bob-x. Typing without F2
         // replaces the text instead.
         GridInput::press(Qt::Key_F2);
         GridInput::typeKeys(QStringLiteral("-x"));
         GridInput::press(Qt::Key_Enter);
         GridInput::click(grid, GridInput::rowOf(grid, "Domain", "ALPHA"), "Domain");
     },
     {"ZETA|bob"},
     {"ZETA|bob-x"}},
    {"F2AfterASecondClickGoesOnFromTheEndOfTheText", "pgadmins", "dsadmins",
     "SELECT Domain, AdminName FROM tsysadmins ORDER BY 1", "INSERT INTO tsysadmins (Domain, AdminName) VALUES ('ACME', 'carl');",
     [](GridInput&, DataGrid* grid) {
         // The row is found by its account, carl, while the cell opened is the Domain, ACME.
         GridInput::openBySecondClick(grid, "Administrator account", "carl", "Domain");
         // The editor is already open here, so F2 has to move its cursor to the end: ACME becomes
         // ACME-X. Were the old text still selected, the typing would leave just -X.
         GridInput::press(Qt::Key_F2);
         GridInput::typeKeys(QStringLiteral("-X"));
         GridInput::press(Qt::Key_Enter);
         GridInput::click(grid, GridInput::rowOf(grid, "Domain", "ALPHA"), "Domain");
     },
     {"ACME|carl"},
     {"ACME-X|carl"}},
    // A title two reports share, a report the catalogue lacks, an empty priority: each cell
    // opened and left by Tab keeps what it holds.
    {"ReportCellsOpenedAndLeftKeepTheirValues", "pgdashboard", "dsdigitaldashboard",
     "SELECT HomepageQuery, Sortorder, Priority FROM Tsysreporthomepage ORDER BY 2",
     "INSERT INTO tsysreports (Reporttitle, Reportquery) VALUES ('Shares', 'web30repshares'), ('Shares', 'web30repshares2');"
     "INSERT INTO Tsysreporthomepage (HomepageQuery, Sortorder, Priority) VALUES ('web30repshares2', 40, NULL), ('q_gone', 50, NULL);",
     [](GridInput&, DataGrid* grid) {
         // Sort order tells these rows apart where the title cannot: 40 holds web30repshares2,
         // whose title also belongs to web30repshares, so an editor that went by title could write
         // back the wrong report. 50 holds a report missing from tsysreports.
         for (const char* sortOrder : {"40", "50"}) {
             GridInput::openBySecondClick(grid, "Sort order", sortOrder, "Report");
             GridInput::press(Qt::Key_Tab);
             GridInput::press(Qt::Key_Tab);
             GridInput::press(Qt::Key_Tab);
         }
         // Leaves the row with sort order 50, so that a change still pending there would be
         // written and show up in the comparison.
         GridInput::click(grid, GridInput::rowOf(grid, "Sort order", "10"), "Sort order");
     },
     {},
     {}},
    {"ARootKeyOpenedAndLeftKeepsItsCase", "pgregistry", "dsregistry", "SELECT Rootkey, RegPath FROM TsysRegistry ORDER BY 1",
     "INSERT INTO TsysRegistry (Rootkey, RegPath, Regvalue, Enabled) VALUES ('hkey_local_machine', 'SOFTWARE\\x', 'v', 1),"
     " ('HKEY_USERS', 'y', 'w', 0);",
     [](GridInput&, DataGrid* grid) {
         // The stored key is in lower case and the comparison minds case, so an editor that wrote
         // back HKEY_LOCAL_MACHINE would fail the test although the key means the same.
         GridInput::openBySecondClick(grid, "RegPath", "SOFTWARE\\x", "Rootkey");
         GridInput::press(Qt::Key_Tab);
         GridInput::click(grid, GridInput::rowOf(grid, "RegPath", "y"), "RegPath");
     },
     {},
     {}},
    {"APastedLineBreakBecomesABlank", "pgadmins", "dsadmins", "SELECT Domain, AdminName FROM tsysadmins ORDER BY 1", "",
     [](GridInput&, DataGrid* grid) {
         GridInput::clickInCurrentRow(grid, "Domain", "ZETA", "Administrator account");
         GridInput::press(Qt::Key_F2);
         // The leading "\r\n" counts as one break and gives one blank, as does the "\n" in the
         // middle: bob followed by the paste reads "bob help desk".
         QApplication::clipboard()->setText(QStringLiteral("\r\nhelp\ndesk"));
         GridInput::press(Qt::Key_V, Qt::ControlModifier);
         // While a cell is open the keyboard focus is in its line edit, so the text can be checked
         // before Enter closes the editor.
         auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
         ASSERT_TRUE(editor);
         EXPECT_EQ(editor->text(), u"bob help desk");
         GridInput::press(Qt::Key_Enter);
         GridInput::click(grid, GridInput::rowOf(grid, "Domain", "ALPHA"), "Domain");
     },
     {"ZETA|bob"},
     {"ZETA|bob help desk"}},
    {"PastingOnACellReplacesItsText", "pgadmins", "dsadmins", "SELECT Domain, AdminName FROM tsysadmins ORDER BY 1", "",
     [](GridInput&, DataGrid* grid) {
         GridInput::clickInCurrentRow(grid, "Domain", "ZETA", "Administrator account");
         QApplication::clipboard()->setText(QStringLiteral("carol"));
         // No editor is open when the paste comes, so it replaces the cell's text: bob becomes
         // carol, not bobcarol. After F2 a paste is inserted at the cursor instead.
         GridInput::press(Qt::Key_V, Qt::ControlModifier);
         GridInput::press(Qt::Key_Enter);
         GridInput::click(grid, GridInput::rowOf(grid, "Domain", "ALPHA"), "Domain");
     },
     {"ZETA|bob"},
     {"ZETA|carol"}},
    // A cell copied from a spreadsheet ends in a line break, which is not part of its text.
    {"ASpreadsheetCellPastedOnACellIsTakenAsTyped", "pgdonotscan", "DSDonotscan", "SELECT Computername FROM TsysDonotscan ORDER BY 1", "",
     [](GridInput&, DataGrid* grid) {
         // Row 0 is the new-item row, so this first paste adds PC-X; the second one, below,
         // changes the existing LAB1.
         GridInput::click(grid, 0, "Computer name (netbios name)");
         QApplication::clipboard()->setText(QStringLiteral("PC-X\r\n"));
         GridInput::press(Qt::Key_V, Qt::ControlModifier);
         GridInput::press(Qt::Key_Enter);
         GridInput::click(grid, GridInput::rowOf(grid, "Computer name (netbios name)", "LAB1"), "Computer name (netbios name)");
         // This time the text ends in "\n" alone, the other line ending a copied cell may carry.
         // Kept as a blank, it would store "LAB-2 " and fail the comparison.
         QApplication::clipboard()->setText(QStringLiteral("LAB-2\n"));
         GridInput::press(Qt::Key_V, Qt::ControlModifier);
         GridInput::press(Qt::Key_Enter);
     },
     {"LAB1"},
     {"PC-X", "LAB-2"}},
    {"ASpreadsheetNumberPastedOnASpinCellIsTakenAsTyped", "pgdashboard", "dsdigitaldashboard",
     "SELECT HomepageQuery, Priority FROM Tsysreporthomepage ORDER BY 1", "",
     [](GridInput&, DataGrid* grid) {
         GridInput::clickInCurrentRow(grid, "Sort order", "20", "Priority");
         // The trailing break must go before the text is read as a number; Priority then changes
         // from 1 to 3 as if 3 had been typed.
         QApplication::clipboard()->setText(QStringLiteral("3\r\n"));
         GridInput::press(Qt::Key_V, Qt::ControlModifier);
         GridInput::press(Qt::Key_Enter);
         GridInput::click(grid, GridInput::rowOf(grid, "Sort order", "10"), "Sort order");
     },
     {"q_disk|1"},
     {"q_disk|3"}},
    {"AColumnPastedOnTheNewItemRowAddsARowPerLine", "pgdonotscan", "DSDonotscan", "SELECT Computername FROM TsysDonotscan ORDER BY 1", "",
     [](GridInput&, DataGrid* grid) {
         GridInput::click(grid, 0, "Computer name (netbios name)");
         // Four lines, three rows: the empty line between PC-A2 and PC-A3 adds none, and neither
         // does the break at the end.
         QApplication::clipboard()->setText(QStringLiteral("PC-A1\r\nPC-A2\r\n\r\nPC-A3\r\n"));
         GridInput::press(Qt::Key_V, Qt::ControlModifier);
         // The paste leaves the new-item row current, so further input would start another new
         // row.
         EXPECT_EQ(grid->view()->currentIndex(), GridInput::cell(grid, 0, "Computer name (netbios name)"));
         // Under the new-item row in the order pasted.
         for (const int row : {1, 2, 3})
             EXPECT_EQ(GridInput::cell(grid, row, "Computer name (netbios name)").data(), QStringLiteral("PC-A%1").arg(row));
     },
     {},
     {"PC-A1", "PC-A2", "PC-A3"}},
    // The second click opens the cell before the paste comes: the lines are rows all the same.
    {"AColumnPastedIntoTheNewItemRowsOpenCellAddsARowPerLine", "pgdonotscan", "DSDonotscan",
     "SELECT Computername FROM TsysDonotscan ORDER BY 1", "",
     [](GridInput&, DataGrid* grid) {
         GridInput::click(grid, 0, "Computer name (netbios name)");
         // The new-item row is found by the prompt it displays. In an ordinary row's open cell
         // line breaks turn into blanks; here each line must still become a row.
         GridInput::openBySecondClick(grid, "Computer name (netbios name)", "Click here to add a new row",
                                      "Computer name (netbios name)");
         QApplication::clipboard()->setText(QStringLiteral("PC-A1\nPC-A2\nPC-A3\n"));
         GridInput::press(Qt::Key_V, Qt::ControlModifier);
     },
     {},
     {"PC-A1", "PC-A2", "PC-A3"}},
    // From the current column on, as the columns are shown; an empty cell keeps the row's default.
    {"ABlockPastedOnTheNewItemRowFillsTheColumnsFromTheCurrentOne", "pgschedule", "dsschedule",
     "SELECT Computername, Domain, ScaneveryXdays FROM TsysScanSchedule ORDER BY 1", "",
     [](GridInput&, DataGrid* grid) {
         // Brings the third column shown to the front. The paste still starts at Computername, not
         // at the leftmost column, so S1 and CORP go to Computername and Domain, and
         // ScaneveryXdays stays NULL.
         grid->view()->horizontalHeader()->moveSection(2, 0);
         GridInput::click(grid, 0, "Computername");
         // S2 is followed by a tab and nothing more: its Domain must come out as NULL, shown as
         // "-", and not as an empty string.
         QApplication::clipboard()->setText(QStringLiteral("S1\tCORP\r\nS2\t\r\nS3\tLAB\r\n"));
         GridInput::press(Qt::Key_V, Qt::ControlModifier);
     },
     {},
     {"S1|CORP|-", "S2|-|-", "S3|LAB|-"}},
    {"TypingOnTheCredentialsNewItemRowChangesNothing", "pgdomaincredentials", "pwdgrid",
     "SELECT Domain, Username, Password FROM tsysDomainPasswords ORDER BY 1",
     "INSERT INTO tsysDomainPasswords (Domain, Username, Password) VALUES ('CORP', 'CORP\\admin', 'x'), ('ACME', 'ACME\\a', 'y');",
     [](GridInput&, DataGrid* grid) {
         GridInput::click(grid, 0, "Domain (netbiosname)");
         // ACME from the setup begins with the letter typed, so a search would leave row 0; the
         // check on the next line catches that.
         GridInput::typeKeys(QStringLiteral("a"));
         EXPECT_EQ(grid->view()->currentIndex().row(), 0);
         // Moving to another row is the moment at which a row begun by the typing would be
         // written.
         GridInput::click(grid, GridInput::rowOf(grid, "Domain (netbiosname)", "CORP"), "Username (domain\\username)");
     },
     {},
     {}},
    {"EnterPastTheLastCellWritesTheRowAndAddsNone", "pgadmins", "dsadmins", "SELECT Domain, AdminName FROM tsysadmins ORDER BY 1",
     "",
     [](GridInput&, DataGrid* grid) {
         GridInput::clickInCurrentRow(grid, "Domain", "ZETA", "Administrator account");
         GridInput::typeKeys(QStringLiteral("carol"));
         GridInput::press(Qt::Key_Enter);
         // Enter has just left the row's last cell. Down from there must not start a new row,
         // which would show as an extra row in the table.
         GridInput::press(Qt::Key_Down);
         GridInput::click(grid, GridInput::rowOf(grid, "Domain", "ALPHA"), "Domain");
     },
     {"ZETA|bob"},
     {"ZETA|carol"}},
    {"TabPastTheLastCellWritesTheRowAndAddsNone", "pgschedule", "dsschedule",
     "SELECT Computername, Domain, ScaneveryXdays FROM TsysScanSchedule ORDER BY 1",
     "INSERT INTO TsysScanSchedule VALUES ('PC1', 'CORP', 7), ('PC2', 'CORP', 2);",
     [](GridInput&, DataGrid* grid) {
         GridInput::clickInCurrentRow(grid, "Computername", "PC2", "Scan every X days");
         GridInput::typeKeys(QStringLiteral("3"));
         // The first Tab leaves the cell typed in, the second goes on from there; together with
         // Down they must write PC2's 3 once and append nothing.
         GridInput::press(Qt::Key_Tab);
         GridInput::press(Qt::Key_Tab);
         GridInput::press(Qt::Key_Down);
         GridInput::click(grid, GridInput::rowOf(grid, "Computername", "PC1"), "Domain");
     },
     {"PC2|CORP|2"},
     {"PC2|CORP|3"}},
    {"ZeroTypedIntoAnEmptyNumberIsWritten", "pgschedule", "dsschedule",
     "SELECT Computername, Domain, ScaneveryXdays FROM TsysScanSchedule ORDER BY 1",
     "INSERT INTO TsysScanSchedule VALUES ('PC3', NULL, NULL);",
     [](GridInput&, DataGrid* grid) {
         GridInput::clickInCurrentRow(grid, "Computername", "PC3", "Scan every X days");
         // NULL and 0 differ in the table, so an editor that treats an empty number as 0 would see
         // no change here and write nothing.
         GridInput::typeKeys(QStringLiteral("0"));
         // No click on another row follows: Enter on this cell must itself write the row before
         // the test reads the table.
         GridInput::press(Qt::Key_Enter);
     },
     {"PC3|-|-"},
     {"PC3|-|0"}},
    {"ABoxTickedAndClearedOnAnEmptyFlagIsWritten", "pgproductkeys", "dsserials", "SELECT Product, Enabled FROM TsysSerials ORDER BY 1",
     "INSERT INTO TsysSerials (Product, Regkey, Enabled) VALUES ('Office', 'HKLM', NULL), ('Zip', 'HKCU', 1);",
     [](GridInput&, DataGrid* grid) {
         GridInput::clickInCurrentRow(grid, "Product", "Office", "Enabled");
         // Two presses take the flag from NULL to ticked and back to cleared. The box may look as
         // it did at the start, but the stored value must now be 0 instead of NULL.
         GridInput::press(Qt::Key_Space);
         GridInput::press(Qt::Key_Space);
         GridInput::click(grid, GridInput::rowOf(grid, "Product", "Zip"), "Product");
     },
     {"Office|-"},
     {"Office|0"}},
    {"ABoxClickedInAnotherRowTakesThatRowAlong", "pgactions", "DSactions",
     "SELECT Description, confirmation FROM tsysactions ORDER BY 1",
     "INSERT INTO tsysactions (Description, Action, confirmation) VALUES ('Telnet', 'telnet %c', 0);",
     [](GridInput&, DataGrid* grid) {
         GridInput::click(grid, GridInput::rowOf(grid, "Description", "Ping"), "Description");
         // Ping is current when this box is clicked. One click must both make the row current and
         // switch the box, here from 1 to 0; a click spent on the move alone would leave it at 1.
         GridInput::clickBox(grid, GridInput::rowOf(grid, "Description", "Remote desktop"), "Confirmation");
         EXPECT_EQ(grid->view()->currentIndex(), GridInput::cell(grid, GridInput::rowOf(grid, "Description", "Remote desktop"), "Confirmation"));
         // Goes from box to box, so Remote desktop's change has to be written as its row is left,
         // while Telnet goes from 0 to 1.
         GridInput::clickBox(grid, GridInput::rowOf(grid, "Description", "Telnet"), "Confirmation");
         GridInput::click(grid, GridInput::rowOf(grid, "Description", "Ping"), "Description");
         // Ordinary typing must still reach the right row after the box clicks; Ping's own flag
         // stays 0.
         GridInput::typeKeys(QStringLiteral("Ping all"));
         GridInput::press(Qt::Key_Enter);
         GridInput::click(grid, GridInput::rowOf(grid, "Description", "Telnet"), "Description");
     },
     {"Ping|0", "Remote desktop|1", "Telnet|0"},
     {"Ping all|0", "Remote desktop|0", "Telnet|1"}},
    {"ATitleTypedOnAPickCellChoosesThatEntry", "pgdashboard", "dsdigitaldashboard",
     "SELECT HomepageQuery, Sortorder FROM Tsysreporthomepage ORDER BY 2", "",
     [](GridInput&, DataGrid* grid) {
         GridInput::clickInCurrentRow(grid, "Sort order", "20", "Report");
         // The cell is filled by title but the table stores the query: typing Users turns q_disk
         // into q_users.
         GridInput::typeKeys(QStringLiteral("Users"));
         GridInput::press(Qt::Key_Enter);
         GridInput::click(grid, GridInput::rowOf(grid, "Sort order", "10"), "Sort order");
     },
     {"q_disk|20"},
     {"q_users|20"}},
    {"EveryNameTypedIntoAnEmptyListIsWritten", "pgdonotscan", "DSDonotscan", "SELECT Computername FROM TsysDonotscan ORDER BY 1",
     "DELETE FROM TsysDonotscan;",
     [](GridInput&, DataGrid* grid) {
         // The setup has emptied the table, so the new-item row is the one row there is to click.
         GridInput::click(grid, 0, "Computer name (netbios name)");
         GridInput::typeKeys(QStringLiteral("NEW1"));
         GridInput::press(Qt::Key_Enter);
         // No click comes between the names: after Enter the new-item row must be ready for typing
         // again, or NEW2 would not become a row of its own.
         GridInput::typeKeys(QStringLiteral("NEW2"));
         GridInput::press(Qt::Key_Enter);
     },
     {},
     {"NEW1", "NEW2"}},
    {"EveryRowTypedIntoAnEmptyScheduleIsWritten", "pgschedule", "dsschedule",
     "SELECT Computername, Domain, ScaneveryXdays FROM TsysScanSchedule ORDER BY 1", "",
     [](GridInput&, DataGrid* grid) {
         GridInput::click(grid, 0, "Computername");
         GridInput::typeKeys(QStringLiteral("S1"));
         GridInput::press(Qt::Key_Tab);
         GridInput::typeKeys(QStringLiteral("CORP"));
         GridInput::press(Qt::Key_Tab);
         GridInput::typeKeys(QStringLiteral("7"));
         // The first row ends with Enter, the second with Tab; either must write the row and leave
         // the next typing or reading with nothing pending.
         GridInput::press(Qt::Key_Enter);
         GridInput::typeKeys(QStringLiteral("S2"));
         GridInput::press(Qt::Key_Tab);
         // This second Tab passes over Domain without typing, so S2's Domain is stored as NULL:
         // "S2|-|1".
         GridInput::press(Qt::Key_Tab);
         GridInput::typeKeys(QStringLiteral("1"));
         GridInput::press(Qt::Key_Tab);
     },
     {},
     {"S1|CORP|7", "S2|-|1"}},
    {"SwitchingSheetWritesTheRowTyped", "pgdonotscan", "DSDonotscan", "SELECT Computername FROM TsysDonotscan ORDER BY 1", "",
     [](GridInput& sheets, DataGrid* grid) {
         GridInput::click(grid, 0, "Computer name (netbios name)");
         GridInput::typeKeys(QStringLiteral("PC9"));
         // The editor is still open with PC9 in it; switching the tab has to close it and write
         // the new row.
         sheets.showSheet("pgschedule");
     },
     {},
     {"PC9"}},
    {"SwitchingPageWritesTheRowTyped", "pgadmins", "dsadmins", "SELECT Domain, AdminName FROM tsysadmins ORDER BY 1", "",
     [](GridInput& sheets, DataGrid* grid) {
         GridInput::clickInCurrentRow(grid, "Domain", "ALPHA", "Administrator account");
         GridInput::typeKeys(QStringLiteral("root"));
         // Like the case before, but with a change to an existing row and a sheet reached through
         // showSheet from another page.
         sheets.showSheet("tbscripts");
     },
     {"ALPHA|ann"},
     {"ALPHA|root"}},
    {"EscapeDropsWhatWasTyped", "pgadmins", "dsadmins", "SELECT Domain, AdminName FROM tsysadmins ORDER BY 1", "",
     [](GridInput&, DataGrid* grid) {
         GridInput::clickInCurrentRow(grid, "Domain", "ALPHA", "Domain");
         GridInput::typeKeys(QStringLiteral("X"));
         GridInput::press(Qt::Key_Escape); // the cell
         // The first Escape dropped just the X, so the cell takes text again. Enter then accepts
         // BETA into the row, which is still unwritten, and moves on to the account.
         GridInput::typeKeys(QStringLiteral("BETA"));
         GridInput::press(Qt::Key_Enter);
         GridInput::typeKeys(QStringLiteral("carl"));
         GridInput::press(Qt::Key_Escape); // the cell
         // The Escape before dropped carl; this one must also undo BETA, already accepted into the
         // row, so that the click on ZETA has nothing to write.
         GridInput::press(Qt::Key_Escape); // the row
         GridInput::click(grid, GridInput::rowOf(grid, "Domain", "ZETA"), "Domain");
     },
     {},
     {}},
    {"ClosingTheWindowWritesTheRowTyped", "pgdonotscan", "DSDonotscan", "SELECT Computername FROM TsysDonotscan ORDER BY 1", "",
     [](GridInput& sheets, DataGrid* grid) {
         GridInput::click(grid, 0, "Computer name (netbios name)");
         GridInput::typeKeys(QStringLiteral("LAST"));
         // Closes the window with the editor still open. The rows are read from the database
         // afterwards, so LAST must have been written during the close.
         sheets.closeWindow();
     },
     {},
     {"LAST"}},
    {"ANewItemRowNobodyTypedIntoIsNeverWritten", "pgactions", "DSactions",
     "SELECT Description, Action, Icon, sortorder FROM tsysactions ORDER BY 2", "",
     [](GridInput&, DataGrid* grid) {
         GridInput::click(grid, 0, "Description");
         // Opens an editor in the new-item row without typing; Tab then walks on through its
         // cells. Opening alone must not count as input.
         GridInput::press(Qt::Key_F2);
         GridInput::press(Qt::Key_Tab);
         GridInput::press(Qt::Key_Tab);
         GridInput::press(Qt::Key_Down);
         GridInput::click(grid, 2, "Action");
         // Two steps up from row 2 lead back to the new-item row, which Insert then asks for as
         // well.
         GridInput::press(Qt::Key_Up);
         GridInput::press(Qt::Key_Up);
         GridInput::press(Qt::Key_Insert);
         // Leaves the new-item row one last time; a row holding nothing but default values would
         // be written here and show as an extra one.
         GridInput::click(grid, 1, "Icon");
     },
     {},
     {}},
};
// clang-format on

TEST_P(GridInput, ChangesExactlyTheRowsTyped)
{
    const InputCase& scenario = std::get<0>(GetParam());
    // Must come before the baseline is read, or the rows it inserts would count as changes made by
    // the input.
    inventory.execute(scenario.setup);
    // Read before the sheet is shown, so that a write caused by merely showing it would be found
    // too.
    QStringList expected = inventory.rows(QString::fromLatin1(scenario.rows));
    DataGrid* grid = show(scenario.sheet, scenario.grid);
    ASSERT_TRUE(grid);

    scenario.act(*this, grid);
    // Lets queued events run first, so that work the last key or click put off is done before the
    // table is read.
    QApplication::processEvents();

    // A row named here but absent from the baseline fails at once, which shows that the scenario
    // starts from other data than it claims. Of equal rows, one is taken out per entry.
    for (const auto& row : scenario.removed)
        EXPECT_TRUE(expected.removeOne(row)) << row.toStdString();
    expected << scenario.added;
    // The added rows were appended at the end, and a database may order text differently from Qt,
    // so both lists are sorted the same way before they are compared.
    expected.sort();
    QStringList found = inventory.rows(QString::fromLatin1(scenario.rows));
    found.sort();
    EXPECT_EQ(found, expected);
    // The rows may match and a complaint still have been raised on the way; that fails the
    // scenario as well.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Each scenario runs once on each engine. The test's name joins the two, so scenario names must be
// unique and hold just letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Sheets, GridInput,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(testing::engines())),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) + "_"
                                    + testing::engineName(std::get<1>(param.param));
                         });

} // namespace
} // namespace orv::console
