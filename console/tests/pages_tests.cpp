/*
 * Drives the sheets of the main window with keys, clicks and cell editors, and compares what the
 * grids show with what the database holds. A test opens a sheet with show, works on cells found by
 * row and caption, and reads the outcome by SQL; refusals gather in messages, which is then
 * expected empty or with given texts. Where a grid has a new-item row it is row 0, and stored rows
 * start at 1. A row is written when it is left or posted, but the parameters sheet writes each
 * change at once.
 */
#include "qt_printing.h"
#include "sheets.h"
#include "window_parts.h"

#include "base/panels.h"
#include "pages/scriptrunner.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace orv::console {
namespace {

using testing::Engine;
using testing::Sheets;

// The order counts: the names of the buttons a grid has are joined in this order and compared with
// the texts below, which have to list them the same way.
const QList<std::pair<NavigatorButton, const char*>> kButtonNames{
    {NavigatorButton::First, "First"},       {NavigatorButton::PriorPage, "PriorPage"},
    {NavigatorButton::Prior, "Prior"},       {NavigatorButton::Next, "Next"},
    {NavigatorButton::NextPage, "NextPage"}, {NavigatorButton::Last, "Last"},
    {NavigatorButton::Insert, "Insert"},     {NavigatorButton::Delete, "Delete"},
    {NavigatorButton::Refresh, "Refresh"},   {NavigatorButton::Filter, "Filter"},
};
const char* const kAllButtons = "First PriorPage Prior Next NextPage Last Insert Delete Refresh Filter";
const char* const kNoAddOrDelete = "First PriorPage Prior Next NextPage Last Refresh Filter";

// What one list sheet has to look like when it is opened. The captions stand in column order.
struct SheetCase {
    const char* sheet;
    const char* grid;
    QStringList captions;
    // Fields the dataset has to hold although no column shows them, such as an identity by which a
    // row can be found again.
    QStringList hiddenFields;
    const char* sortedBy; // caption, ascending; empty: unsorted
    const char* buttons;
    bool newItemRow;
    bool columnsMovable;
};

// The table below is the full description of the list sheets. A sheet that gains, loses or moves a
// column, or gets other buttons, has to be changed here as well.
TEST_F(Sheets, EverySheetShowsItsColumnsButtonsAndOrder)
{
    // clang-format off
    const SheetCase cases[] = {
        {"pgallreports", "dsallreports", {"Report"}, {"Reportquery"}, "", kNoAddOrDelete, false, false},
        {"pgdashboard", "dsdigitaldashboard", {"Report", "Sort order", "Priority", "Color", "Show %"}, {"HomepageID"},
         "Priority", kAllButtons, true, true},
        {"pgsoftwarereports", "dssoftwarereports", {"Report", "Sort order", "Priority", "Color", "Show %"},
         {"HomepageID"}, "Priority", kAllButtons, true, true},
        {"pghardwarereports", "dshardwarereports", {"Report", "Sort order", "Priority", "Color", "Show %"},
         {"HomepageID"}, "Priority", kAllButtons, true, true},
        {"pgserverreports", "dsserverreports", {"Report", "Sort order", "Priority", "Color", "Show %"}, {"HomepageID"},
         "Priority", kAllButtons, true, true},
        {"pggeneralreports", "dsgeneralreports", {"Report", "Sort order", "Priority", "Color", "Show %"},
         {"HomepageID"}, "Priority", kAllButtons, true, true},
        {"pgparameters", "dsconfig", {"Listenport", "Concurrent Threads"}, {"Config", "activescanning"}, "", "Refresh",
         false, false},
        {"pgactions", "DSactions", {"Description", "Action", "Icon", "Sortorder", "Enabled", "Confirmation"}, {},
         "Sortorder", kAllButtons, true, true},
        {"pgfiles", "dsfiles", {"Filename", "Enabled"}, {"VersionID"}, "", kAllButtons, true, true},
        {"pgregistry", "dsregistry", {"Rootkey", "RegPath", "Regvalue", "Enabled"}, {"RegID"}, "", kAllButtons, true,
         true},
        {"pgadmins", "dsadmins", {"Domain", "Administrator account"}, {"ID"}, "Domain", kAllButtons, true, true},
        {"pgallowedguids", "dsapprovedguids", {"Guid"}, {}, "", kAllButtons, true, true},
        {"pgvendorsupport", "dsassetlinks", {"Vendor", "Assetlink"}, {}, "", kAllButtons, true, true},
        {"pgwaittime", "dsrstwaittime", {"Scanned item", "Scan every X days"}, {}, "", kNoAddOrDelete, false, false},
        {"pgdonotscan", "DSDonotscan", {"Computer name (netbios name)"}, {}, "", kAllButtons, true, true},
        {"pgschedule", "dsschedule", {"Computername", "Domain", "Scan every X days"}, {}, "", kAllButtons, true, true},
        {"pgdomainscanning", "Dsactivescandomains", {"Domain DNS name", "Domain NetbiosName"}, {}, "", kAllButtons,
         true, true},
        {"pgoufiltering", "dsactivescanou", {"Only scan these Active Directory paths"}, {}, "", kAllButtons, true,
         true},
        {"pgproductkeys", "dsserials", {"Product", "Regkey", "Enabled"}, {}, "", kAllButtons, true, true},
        {"pgchangerecord", "dschangerecord",
         {"No.", "When (UTC)", "Login", "Windows account", "Action", "Table", "Row", "Before and after"}, {}, "",
         kNoAddOrDelete, false, true},
    };
    // clang-format on
    // Every list sheet of the sheet table has its case, also one added later.
    const auto table = sheetTable(module);
    for (const SheetDefinition* definition : testing::everyDefinition(table)) {
        // Sheets that show something other than a list have no columns to compare, so they need no
        // case.
        if (!std::holds_alternative<ListDefinition>(definition->shows))
            continue;
        EXPECT_TRUE(std::ranges::any_of(cases, [&](const SheetCase& listed) {
            return std::string_view(listed.sheet) == definition->name;
        })) << definition->name;
    }
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.sheet);
        DataGrid* grid = show(expected.sheet, expected.grid);
        ASSERT_TRUE(grid);
        const GridModel& model = grid->model();
        QStringList captions;
        for (int column = 0; column < model.columnCount(); ++column)
            captions << model.headerData(column, Qt::Horizontal).toString();
        EXPECT_EQ(captions, expected.captions);
        // Both halves matter: the field must be present in the data and must have no column. A
        // misspelt name would pass the second check alone.
        for (const auto& field : expected.hiddenFields) {
            EXPECT_GE(model.dataSet().fieldIndex(field), 0) << field.toStdString();
            EXPECT_LT(model.columnOfField(field), 0) << field.toStdString();
        }
        const QHeaderView* header = grid->view()->horizontalHeader();
        // For a sheet listed as unsorted nothing is claimed about the header's indicator.
        if (*expected.sortedBy) {
            EXPECT_EQ(header->sortIndicatorSection(), columnOf(grid, expected.sortedBy));
            EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
        }
        // The parameters sheet is the one list that cannot be sorted by its headers.
        EXPECT_EQ(grid->view()->isSortingEnabled(), std::string_view(expected.sheet) != "pgparameters");
        QStringList buttons;
        for (const auto& [button, name] : kButtonNames) {
            // A grid returns null for a button it does not have, so only those present are named.
            if (grid->button(button))
                buttons << QString::fromLatin1(name);
        }
        EXPECT_EQ(buttons.join(u' '), QString::fromLatin1(expected.buttons));
        EXPECT_EQ(model.hasNewItemRow(), expected.newItemRow);
        EXPECT_EQ(header->sectionsMovable(), expected.columnsMovable);
    }
    // Checked once after the loop: opening all the sheets one after another must not raise a
    // single message.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(Sheets, BandsTellWhenChangesTakeEffect)
{
    // Gives the text of each label in the sheet's band, with ** before those in bold, so that one
    // comparison covers the wording, the order and which line is the heading.
    const auto bandOf = [this](const char* sheet) {
        QStringList lines;
        for (auto* label :
             testing::sheetNamed(*window, QString::fromLatin1(sheet))->findChild<Band*>()->findChildren<QLabel*>())
            lines << (label->font().bold() ? QStringLiteral("**") : QString()) + label->text();
        return lines;
    };
    EXPECT_EQ(bandOf("pgparameters"),
              (QStringList{
                  "**Service parameters:", "To make these changes active you need to restart your orvalis service.",
                  "Listenport: port where the orvalis service is listening for orvtrigger connections (default  9524)",
                  "Concurrent threads: amount of simultaneous computers scans performed by the service"}));
    EXPECT_EQ(
        bandOf("pgdonotscan"),
        (QStringList{"Computers included in this list will never be scanned.",
                     "You do not need to restart your service, changes will take up to 15 minutes to be active."}));
}

TEST_F(Sheets, ReportListOpensByPriorityShowingTitles)
{
    DataGrid* grid = show("pgdashboard", "dsdigitaldashboard");
    const GridModel& model = grid->model();
    QStringList rows;
    // Starts at 1 to pass over the new-item row. Columns 0, 2 and 3 are the report, its priority
    // and the colour check box, so "Top software 3 C" is a report of priority 3 with its colour
    // switched on.
    for (int row = 1; row < model.rowCount(); ++row)
        rows << model.index(row, 0).data().toString() + u' ' + model.index(row, 2).data().toString() + u' '
                    + (model.index(row, 3).data(Qt::CheckStateRole) == Qt::Checked ? u'C' : u'-');
    EXPECT_EQ(rows, (QStringList{"Disk space 1 -", "Users 2 -", "Top software 3 C"}));
    EXPECT_EQ(model.index(0, 0).data().toString(), u"Click here to add a new row");

    // The user may sort by other columns too.
    grid->view()->sortByColumn(columnOf(grid, "Sort order"), Qt::DescendingOrder);
    // Row 1 is the first stored row, so this is the report with the highest sort order.
    EXPECT_EQ(model.index(1, 0).data().toString(), u"Users");
}

TEST_F(Sheets, NewRowsShowTheirDefaultsBeforeAnythingIsTyped)
{
    // Opening an editor on the new-item row is enough to start the row; nothing is typed in this
    // test. The prompt of that row gives way to blank cells and to the defaults.
    DataGrid* actions = show("pgactions", "DSactions");
    QWidget* editor = openEditor(actions, 0, "Description");
    ASSERT_TRUE(editor);
    EXPECT_EQ(cell(actions, 0, "Description").data().toString(), u"");
    EXPECT_EQ(cell(actions, 0, "Action").data().toString(), u"");
    EXPECT_EQ(cell(actions, 0, "Icon").data().toString(), u"action.gif");
    EXPECT_EQ(cell(actions, 0, "Sortorder").data().toString(), u"1000");
    EXPECT_EQ(cell(actions, 0, "Enabled").data(Qt::CheckStateRole), Qt::Checked);
    EXPECT_EQ(cell(actions, 0, "Confirmation").data(Qt::CheckStateRole), Qt::Checked);

    DataGrid* reports = show("pgsoftwarereports", "dssoftwarereports");
    // The Insert button is the other way to start a row and has to fill in the defaults too. The
    // row is taken from the current cell, because that is where the button leaves the user.
    reports->button(NavigatorButton::Insert)->click();
    const int row = reports->view()->currentIndex().row();
    // Makes sure that the row looked at is the one the dataset is editing; otherwise the defaults
    // below could be those of a stored row.
    EXPECT_EQ(reports->model().dataSetRow(row), module.rstsoftwarereports->editingRow());
    EXPECT_EQ(cell(reports, row, "Sort order").data().toString(), u"1000");
    EXPECT_EQ(cell(reports, row, "Priority").data().toString(), u"3");
    EXPECT_EQ(cell(reports, row, "Color").data(Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_EQ(cell(reports, row, "Show %").data(Qt::CheckStateRole), Qt::Unchecked);
}

TEST_F(Sheets, PriorityStaysWithinOneToThree)
{
    DataGrid* grid = show("pgdashboard", "dsdigitaldashboard");
    // 9 and 0 lie outside the range. Whether the spin box refuses the key or corrects the value is
    // left open, as long as the cell ends between 1 and 3.
    for (const char* typed : {"9", "0", "2"}) {
        auto* spin = qobject_cast<QSpinBox*>(openEditor(grid, 1, "Priority"));
        ASSERT_TRUE(spin);
        EXPECT_EQ(spin->minimum(), 1);
        EXPECT_EQ(spin->maximum(), 3);
        type(spin, typed);
        const int priority = cell(grid, 1, "Priority").data(Qt::EditRole).toInt();
        EXPECT_GE(priority, 1) << typed;
        EXPECT_LE(priority, 3) << typed;
    }
    // The last text typed was a valid 2 and has to arrive exactly. Without this check an editor
    // that ignored every key would pass the loop.
    EXPECT_EQ(cell(grid, 1, "Priority").data(Qt::EditRole).toInt(), 2);
}

TEST_F(Sheets, RootkeyTakesOnlyTheListedNames)
{
    DataGrid* grid = show("pgregistry", "dsregistry");
    auto* combo = qobject_cast<QComboBox*>(openEditor(grid, 0, "Rootkey"));
    ASSERT_TRUE(combo);
    EXPECT_FALSE(combo->isEditable());
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, (QStringList{"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                  "HKEY_USERS"}));
    // The combo box is not editable, so typed keys can at most select an entry. The cell may stay
    // empty or take a listed name, but never the text itself.
    type(combo, "SOFTWARE\\Bogus");
    const QString stored = cell(grid, 0, "Rootkey").data(Qt::EditRole).toString();
    EXPECT_TRUE(stored.isEmpty() || items.contains(stored)) << stored.toStdString();

    // Opened anew, since typing ended the first editor. Index 3 counts from 0 and is
    // HKEY_LOCAL_MACHINE in the list above.
    combo = qobject_cast<QComboBox*>(openEditor(grid, 0, "Rootkey"));
    combo->setCurrentIndex(3);
    QTest::keyClick(combo, Qt::Key_Enter);
    EXPECT_EQ(cell(grid, 0, "Rootkey").data(Qt::EditRole).toString(), u"HKEY_LOCAL_MACHINE");
}

TEST_F(Sheets, ItemWaitTimeEditsOnlyTheDays)
{
    DataGrid* grid = show("pgwaittime", "dsrstwaittime");
    EXPECT_FALSE(cell(grid, 0, "Scanned item").flags() & Qt::ItemIsEditable);
    // F2 is the view's key for editing. Besides lacking the editable flag the cell must not open
    // an editor for it, and indexWidget returns null where there is none.
    grid->view()->setCurrentIndex(cell(grid, 0, "Scanned item"));
    QTest::keyClick(grid->view(), Qt::Key_F2);
    EXPECT_FALSE(grid->view()->indexWidget(cell(grid, 0, "Scanned item")));

    const int bios = rowOf(grid, "Scanned item", "BIOS");
    type(openEditor(grid, bios, "Scan every X days"), "14");
    // The sheet has two rows and no new-item row, so 1 - bios is the other one: 1 for 0 and 0 for
    // 1. Moving there leaves the BIOS row, which writes it.
    grid->view()->setCurrentIndex(cell(grid, 1 - bios, "Scan every X days"));
    EXPECT_EQ(inventory.scalar("SELECT Waitdays FROM TsysWaittime WHERE CFGname = 'BIOS'"), u"14");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Delete and Ctrl+Delete ask first, naming how many rows; Enter, Escape and No keep them.
TEST_F(Sheets, DeleteRemovesTheSelectedRowOnlyWhenTheUserSaysYes)
{
    DataGrid* grid = show("pgdonotscan", "DSDonotscan");
    grid->view()->selectRow(rowOf(grid, "Computer name (netbios name)", "PC2"));
    // Return is among the answers that keep the row, so the question must not have Yes as its
    // default button.
    for (const Qt::Key answer : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_N}) {
        // Has to be in place before the key is sent, because the question comes up and is answered
        // while the key click is still being handled.
        const testing::NextQuestion question(answer);
        // Back from the last box, as a window manager brings it back.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        grid->view()->setFocus();
        QTest::keyClick(grid->view(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(question.text(), u"Are you sure you want to delete 1 row?") << answer;
        EXPECT_EQ(inventory.scalar("SELECT group_concat(Computername) FROM TsysDonotscan"), u"PC1,LAB1,PC2");
        // Three names and the new-item row.
        EXPECT_EQ(grid->model().rowCount(), 4) << answer;
    }
    const testing::NextQuestion yes(Qt::Key_Y);
    // The navigator's button asks the same question as the keys; this time it is answered with Yes
    // and PC2 goes.
    grid->button(NavigatorButton::Delete)->click();
    EXPECT_EQ(inventory.scalar("SELECT group_concat(Computername) FROM TsysDonotscan"), u"PC1,LAB1");
    EXPECT_TRUE(messages.isEmpty());
}

// Writes on both engines: the embedded one and the ODBC path administrators use.
class SheetWrites : public Sheets, public ::testing::WithParamInterface<Engine> {
protected:
    SheetWrites() : Sheets(GetParam()) {}
};

TEST_P(SheetWrites, ActionTypedWithTabsIsWrittenWhenTheRowIsLeft)
{
    // Fills a new row by keyboard alone. Tab closes the editor of a cell and opens that of the
    // next, so each further step finds its editor through the cell it should have reached.
    DataGrid* grid = show("pgactions", "DSactions");
    QWidget* editor = openEditor(grid, 0, "Description");
    type(editor, "Explore", Qt::Key_Tab);
    type(grid->view()->indexWidget(cell(grid, 0, "Action")), "explorer \\\\%c\\c$", Qt::Key_Tab);
    EXPECT_EQ(inventory.scalar("SELECT count(*) FROM tsysactions"), u"2"); // not before the row is left
    EXPECT_EQ(grid->view()->currentIndex(), cell(grid, 0, "Icon"));
    // Icon and Sortorder are passed without typing, so their defaults action.gif and 1000 have to
    // be written along with the typed texts.
    QTest::keyClick(grid->view()->indexWidget(cell(grid, 0, "Icon")), Qt::Key_Tab);
    QTest::keyClick(grid->view()->indexWidget(cell(grid, 0, "Sortorder")), Qt::Key_Tab);
    EXPECT_EQ(grid->view()->currentIndex(), cell(grid, 0, "Enabled"));
    // Enabled and Confirmation are check boxes without an editor, so here the keys go to the view
    // itself.
    QTest::keyClick(grid->view(), Qt::Key_Tab);
    QTest::keyClick(grid->view(), Qt::Key_Tab); // past the last cell: the row is written

    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // The last two columns are joined without a separator: 11 means that both enabled and
    // confirmation were stored as 1.
    EXPECT_EQ(
        inventory.scalar("SELECT Description || '|' || Icon || '|' || sortorder || '|' || enabled || confirmation "
                         "FROM tsysactions WHERE Action = 'explorer \\\\%c\\c$'"),
        u"Explore|action.gif|1000|11");
    // The new row takes its place by sort order, and the new-item row waits for the next entry.
    EXPECT_EQ(cell(grid, 3, "Description").data().toString(), u"Explore");
    EXPECT_EQ(cell(grid, 0, "Description").data().toString(), u"Click here to add a new row");
    // The cursor is back on the first cell of the new-item row, so that one entry can follow
    // another without the mouse.
    EXPECT_EQ(grid->view()->currentIndex(), cell(grid, 0, "Description"));
}

TEST_P(SheetWrites, DuplicateKeyIsRefusedWithTheRowKeptInEditing)
{
    DataGrid* grid = show("pgdonotscan", "DSDonotscan");
    // PC1 is already among the rows the grid has loaded, so the list itself refuses it and no
    // statement has to fail for that.
    type(openEditor(grid, 0, "Computer name (netbios name)"), "PC1");

    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(u"Another row of the list already holds \"PC1\"")) << messages[0].toStdString();
    // The refused row is still an insert in progress with its text in place, so the user can
    // correct it without typing it again.
    EXPECT_EQ(module.rstdonotscan->state(), Dataset::State::Insert);
    EXPECT_EQ(grid->view()->currentIndex().row(), 0);
    EXPECT_EQ(cell(grid, 0, "Computer name (netbios name)").data().toString(), u"PC1");

    // Corrected, it goes in.
    type(openEditor(grid, 0, "Computer name (netbios name)"), "PC9");
    // The three names from the start and PC9; the refused PC1 has left no trace.
    EXPECT_EQ(inventory.scalar("SELECT count(*) FROM TsysDonotscan"), u"4");

    // Or, refused by the database for a name another program added meanwhile, Escape drops it.
    inventory.execute("INSERT INTO TsysDonotscan (Computername) VALUES ('PC8');");
    // PC8 was added by SQL after the grid had loaded its rows, so the check against the list finds
    // nothing and the refusal comes from the table's own constraint.
    type(openEditor(grid, 0, "Computer name (netbios name)"), "PC8");
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains(u"UNIQUE", Qt::CaseInsensitive)) << messages[1].toStdString();
    QTest::keyClick(grid->view(), Qt::Key_Escape);
    EXPECT_EQ(module.rstdonotscan->state(), Dataset::State::Browse);
    EXPECT_EQ(cell(grid, 0, "Computer name (netbios name)").data().toString(), u"Click here to add a new row");
    // The two fives count different things: the grid has its new-item row, the three first names
    // and PC9, while the table has those four names and PC8, which the grid has not loaded.
    EXPECT_EQ(grid->model().rowCount(), 5);
    EXPECT_EQ(inventory.scalar("SELECT count(*) FROM TsysDonotscan"), u"5");
}

// Where the key does not tell rows apart (SQL Server compares texts without regard to case or
// trailing blanks; tsysactions has no key there), a write that would reach several rows is undone.
// A trigger that inserts elsewhere does not change the identity the new row is shown with.
TEST_P(SheetWrites, ANewRowShowsItsOwnIdentityAlsoBehindATrigger)
{
    // The log already holds id 500, so the trigger's own insert gets 501. An identity picked up
    // from that insert would be the wrong one for the new file.
    inventory.execute("CREATE TABLE filelog (id INTEGER PRIMARY KEY, name TEXT);"
                      "INSERT INTO filelog (id, name) VALUES (500, 'older');"
                      "CREATE TRIGGER logfiles AFTER INSERT ON TsysFiles BEGIN"
                      " INSERT INTO filelog (name) VALUES (new.Searchfile); END;");
    DataGrid* grid = show("pgfiles", "dsfiles");
    type(openEditor(grid, 0, "Filename"), "c.exe", Qt::Key_Tab);
    QTest::keyClick(grid->view(), Qt::Key_Tab); // past the last cell: written
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    const Dataset& files = *module.rstfiles;
    // The dataset is asked by its own row number, so the grid's row is translated first. VersionID
    // has no column on this sheet and can only be read this way.
    const int row = grid->model().dataSetRow(rowOf(grid, "Filename", "c.exe"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(files.value(row, u"VersionID").toString(),
              inventory.scalar("SELECT VersionID FROM TsysFiles WHERE Searchfile = 'c.exe'"));
}

// The command tells custom actions apart: a second action with the same command is refused as it
// is typed, and copies made elsewhere are found by their other values, so that they can be mended.
TEST_P(SheetWrites, ACommandIsGivenToOneActionOnly)
{
    const char* actions = "SELECT Description || '=' || Action FROM tsysactions ORDER BY 1";
    DataGrid* grid = show("pgactions", "DSactions");
    type(openEditor(grid, 0, "Description"), "Ping again", Qt::Key_Tab);
    // Tab has moved the focus into the Action cell. The text differs from the stored ping %c in
    // case and by a blank at its end, and still counts as the same command.
    type(QApplication::focusWidget(), "PING %c ", Qt::Key_Enter);
    EXPECT_FALSE(grid->post());
    ASSERT_EQ(messages.size(), 1);
    // The message quotes the text as typed, with its capitals and the blank at the end.
    EXPECT_EQ(messages[0],
              u"Another row of the list already holds \"PING %c \" in field 'Action', which tells the rows "
              u"apart: give this row a value of its own.");
    QTest::keyClick(grid->view(), Qt::Key_Escape);
    EXPECT_EQ(inventory.rows(QString::fromLatin1(actions)),
              (QStringList{"Ping=ping %c", "Remote desktop=mstsc /v:%c"}));

    messages.clear();
    // This copy is made past the list's check and becomes visible only by the refresh. Two rows
    // now share one command, so the update and the delete that follow have to tell them apart by
    // the description.
    inventory.execute("INSERT INTO tsysactions (Description, Action) VALUES ('Ping copy', 'ping %c');");
    grid->button(NavigatorButton::Refresh)->click();
    type(openEditor(grid, rowOf(grid, "Description", "Ping copy"), "Description"), "Ping twice", Qt::Key_Enter);
    EXPECT_TRUE(grid->post());
    grid->view()->selectRow(rowOf(grid, "Description", "Ping"));
    const testing::NextQuestion yes(Qt::Key_Y);
    grid->button(NavigatorButton::Delete)->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // The first Ping is gone and the renamed copy is left, so each write has reached the row it
    // was meant for and not its twin.
    EXPECT_EQ(inventory.rows(QString::fromLatin1(actions)),
              (QStringList{"Ping twice=ping %c", "Remote desktop=mstsc /v:%c"}));
}

TEST_P(SheetWrites, AWriteThatWouldReachSeveralRowsChangesNothing)
{
    // Repeats the stored Ping row in every column, so that no value is left by which one of the
    // two could be picked.
    inventory.execute("INSERT INTO tsysactions (Description, Action, Icon, sortorder, enabled, confirmation)"
                      " VALUES ('Ping', 'ping %c', 'ping.gif', 2, 1, 0);");
    const char* actions = "SELECT group_concat(Description || '=' || Action, '; ') FROM tsysactions";
    const QString before = inventory.scalar(actions);
    DataGrid* grid = show("pgactions", "DSactions");
    type(openEditor(grid, rowOf(grid, "Description", "Ping"), "Description"), "Pong", Qt::Key_Tab);
    EXPECT_FALSE(grid->post());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(u"Nothing was changed: the table holds 2 rows alike in every value"))
        << messages[0].toStdString();
    // A refused update keeps the row in editing with its new text; Escape then drops it, so that
    // the delete below starts from a stored row.
    EXPECT_EQ(module.rstactions->state(), Dataset::State::Edit);
    QTest::keyClick(grid->view(), Qt::Key_Escape);

    grid->view()->selectRow(rowOf(grid, "Description", "Ping"));
    const testing::NextQuestion yes(Qt::Key_Y);
    grid->button(NavigatorButton::Delete)->click();
    // One message for the update and one for the delete, both of which would have reached two
    // rows.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(inventory.scalar(actions), before);
    // Three actions and the new-item row: the row refused for deletion has not vanished from the
    // grid either.
    EXPECT_EQ(grid->model().rowCount(), 4);
}

TEST_P(SheetWrites, LookupStoresTheQueryOfTheTitleTypedInAnyCase)
{
    // The cell stores the query of a report and shows its title: the display role gives "Disk
    // space", the edit role q_disk. Titles are matched without regard to case.
    DataGrid* grid = show("pggeneralreports", "dsgeneralreports");
    auto* combo = qobject_cast<QComboBox*>(openEditor(grid, 0, "Report"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 3); // every report, also those already on a list
    type(combo, "disk SPACE");
    EXPECT_EQ(cell(grid, 0, "Report").data().toString(), u"Disk space");
    EXPECT_EQ(cell(grid, 0, "Report").data(Qt::EditRole).toString(), u"q_disk");

    // Text that names no report leaves the cell as it was, and says so.
    type(openEditor(grid, 0, "Report"), "Nothing like it");
    EXPECT_EQ(cell(grid, 0, "Report").data(Qt::EditRole).toString(), u"q_disk");
    EXPECT_EQ(messages, QStringList{"\"Nothing like it\" is not in the list of Report: choose one of its entries."});

    // Until now the choice was only held in the row being edited; the post writes it.
    ASSERT_TRUE(grid->post());
    // Priority 3 is the default of a new row, and the identity is 1 because the table was empty
    // before.
    EXPECT_EQ(inventory.scalar("SELECT HomepageQuery || ' ' || Priority || ' ' || HomepageID FROM tsysreportgeneral"),
              u"q_disk 3 1");
    EXPECT_EQ(cell(grid, 1, "Report").data().toString(), u"Disk space");
}

TEST_P(SheetWrites, ParametersWritesAChangedListenPortAtOnce)
{
    DataGrid* grid = show("pgparameters", "dsconfig");
    // The row is neither left nor posted here: the change has to be in the table as soon as the
    // cell is done, and no row may stay in editing.
    type(openEditor(grid, 0, "Listenport"), "9600");
    EXPECT_EQ(inventory.scalar("SELECT Listenport FROM TsysConfig"), u"9600");
    EXPECT_EQ(module.rstconfig->editingRow(), -1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, SheetWrites, ::testing::Values(Engine::Embedded, Engine::Odbc));

// At the main window's smallest size every grid lies inside the window and shows a row, every
// caption shows whole, the grid scrolls sideways where its columns cannot fit, and navigator
// buttons that do not fit wait in the overflow menu rather than overlapping.
TEST_F(Sheets, EverySheetStaysUsableAtTheSmallestWindow)
{
    window->resize(window->minimumSize());
    // A widget's position is relative to its parent, so its corner is first mapped to the window;
    // the whole rectangle has to lie within, not just the corner.
    const auto inside = [this](const QWidget* widget) {
        return window->rect().contains(QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size()));
    };
    // Every grid of the window, by the sheet that shows it: the sheet table's and the pages' own.
    QList<std::pair<QByteArray, QByteArray>> sheets;
    // Taken from the window and not from the sheet table, so that a grid a page builds for itself
    // is measured as well.
    for (const DataGrid* grid : window->findChildren<DataGrid*>()) {
        const QWidget* sheet = grid->parentWidget();
        // Climbs from the grid through whatever panels lie between to its sheet. This counts on
        // every grid having a Sheet above it, for the loop has no other end.
        while (!qobject_cast<const Sheet*>(sheet))
            sheet = sheet->parentWidget();
        sheets.append({sheet->objectName().toLatin1(), grid->objectName().toLatin1()});
    }
    for (const auto& [sheet, name] : std::as_const(sheets)) {
        SCOPED_TRACE(name.constData());
        DataGrid* grid = show(sheet.constData(), name.constData());
        ASSERT_TRUE(grid);
        // Lets the pending layout and show events run; sizes read before that could still be those
        // from before the sheet was shown.
        QApplication::processEvents();
        EXPECT_TRUE(inside(grid));
        // At least one full row fits below the header.
        EXPECT_GE(grid->view()->viewport()->height(), grid->view()->verticalHeader()->defaultSectionSize());
        const QHeaderView* header = grid->view()->horizontalHeader();
        for (int column = 0; column < grid->model().columnCount(); ++column) {
            const QString caption = grid->model().headerData(column, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption))
                << caption.toStdString();
        }
        // The scroll bar must be there exactly when the columns are wider than the view: missing,
        // it would hide columns, and without need it would take height from the rows.
        const bool overflows = header->length() > grid->view()->viewport()->width();
        EXPECT_EQ(grid->view()->horizontalScrollBar()->isVisible(), overflows);
        QList<QRect> buttons;
        for (const auto& [button, buttonName] : kButtonNames) {
            QToolButton* widget = grid->button(button);
            // Null is a button this grid does not have, and a hidden one has gone to the overflow
            // menu; neither takes up room on the bar.
            if (!widget || !widget->isVisible())
                continue;
            const QRect place = widget->geometry();
            // Compared only with the buttons placed before it, which covers each pair once.
            for (const QRect& other : std::as_const(buttons))
                EXPECT_FALSE(place.intersects(other)) << buttonName;
            // Avoiding overlap by squeezing does not count: each visible button keeps at least its
            // smallest useful width.
            EXPECT_GE(place.width(), widget->minimumSizeHint().width()) << buttonName;
            buttons << place;
        }
    }
    // The script page is measured apart from the loop because of its output box, which has to lie
    // inside the window and keep room for two lines of text.
    show("tbscripts", "");
    QApplication::processEvents();
    EXPECT_TRUE(inside(window->scriptRunner->txtscriptoutput));
    EXPECT_GE(window->scriptRunner->txtscriptoutput->viewport()->height(), 2 * window->fontMetrics().height());
}

} // namespace
} // namespace orv::console
