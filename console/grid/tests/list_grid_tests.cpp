// Grids of the configuration's lists, each on its own and declared as its sheet declares it (a copy
// of those declarations, so that the grid is tried without the pages above it): moving from cell to
// cell, filters, CSV export, and cells pasted.

#include "one_grid.h"
#include "qt_printing.h"

#include "grid/filterbar.h"
#include "store/catalogue.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace orv::console {
namespace {

// Tries the configuration's lists as grids, worked by keys, clicks, menus and the clipboard. The
// Lists fixture seeds the tables; showList() builds the declaration for a name, mostly with
// column() and editableList(), and hands it to show(). A test then acts on the grid and looks at
// what it shows, the messages it gave, the database or an exported file. Lists from editableList()
// have the new-item row as grid row 0 and the table's rows from 1 on; the computer list declares
// none. The paste test takes its input and expected results from a table of cases.
GridColumn column(const char* field, const char* caption = "", ColumnEditor editor = {})
{
    return {.field = QString::fromLatin1(field), .caption = QString::fromLatin1(caption), .editor = std::move(editor)};
}

GridDeclaration editableList(QList<GridColumn> columns)
{
    GridDeclaration grid;
    grid.columns = std::move(columns);
    grid.newItemRow = true;
    return grid;
}

// The lists of a small inventory, each shown by name as its sheet shows it.
class Lists : public testing::OneGrid {
protected:
    // The actions are inserted against their sortorder, Ping with 2 before Remote desktop with 1,
    // so the order shown comes from the sort and not from the insertion.
    Lists()
        : OneGrid(
            "INSERT INTO tsysreports (Reporttitle, Reportquery) VALUES"
            " ('Top software', 'q_sw'), ('Disk space', 'q_disk'), ('Users', 'q_users');"
            "INSERT INTO Tsysreporthomepage (HomepageQuery, Sortorder, Priority, Showcolor, Showpercentage) VALUES"
            " ('q_sw', 10, 3, 1, 0), ('q_disk', 20, 1, 0, 1), ('q_users', 30, 2, 0, 0);"
            "INSERT INTO tsysactions (Description, Action, Icon, sortorder, enabled, confirmation) VALUES"
            " ('Ping', 'ping %c', 'ping.gif', 2, 1, 0), ('Remote desktop', 'mstsc /v:%c', 'rdp.gif', 1, 1, 1);"
            "INSERT INTO TsysDonotscan (Computername) VALUES ('PC1'), ('LAB1'), ('PC2');")
    {}

    // Gives the grid for a list's name. An unknown name is recorded as a failure, but that does
    // not stop the test, so the caller has to check for nullptr before using the grid.
    DataGrid* showList(const char* name)
    {
        // This local hides the fixture's list() function, which is why the dashboard branch has to
        // write this->list().
        const QString list = QString::fromLatin1(name);
        if (list == u"actions") {
            GridDeclaration actions =
                editableList({column("Description"), column("Action"), column("Icon"), column("sortorder", "Sortorder"),
                              column("enabled", "Enabled"), column("confirmation", "Confirmation")});
            // Puts Remote desktop at grid row 1 and Ping at row 2.
            actions.initialSort = {{QStringLiteral("sortorder"), Qt::AscendingOrder}};
            return show(u"tsysactions", actions, false,
                        {{QStringLiteral("sortorder"), 1000},
                         {QStringLiteral("Icon"), QStringLiteral("action.gif")},
                         {QStringLiteral("enabled"), true},
                         {QStringLiteral("confirmation"), true}});
        }
        if (list == u"donotscan")
            return show(u"TsysDonotscan", editableList({column("Computername", "Computer name (netbios name)")}));
        if (list == u"guids")
            return show(u"tblsafeguids", editableList({column("guid", "Guid")}));
        if (list == u"dashboard") {
            // The lookup stores one field and shows another: a cell reading "Users" holds
            // "q_users". Text pasted on it is taken as the title and stored as the query.
            GridDeclaration reports = editableList(
                {column("HomepageQuery", "Report",
                        ColumnEditor::lookup(this->list(u"tsysreports"), QStringLiteral("Reportquery"),
                                             QStringLiteral("Reporttitle"))),
                 column("Sortorder", "Sort order"), column("Priority", "Priority", ColumnEditor::spin(1, 3)),
                 column("Showcolor", "Color"), column("Showpercentage", "Show %")});
            reports.initialSort = {{QStringLiteral("Priority"), Qt::AscendingOrder}};
            return show(u"Tsysreporthomepage", reports, false,
                        {{QStringLiteral("Sortorder"), 1000},
                         {QStringLiteral("Priority"), 3},
                         {QStringLiteral("Showcolor"), false},
                         {QStringLiteral("Showpercentage"), false}});
        }
        if (list == u"registry") {
            const auto rootKeys =
                ColumnEditor::fixedList({QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_CURRENT_CONFIG"),
                                         QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("HKEY_LOCAL_MACHINE"),
                                         QStringLiteral("HKEY_USERS")});
            return show(u"TsysRegistry",
                        editableList({column("Rootkey", "", rootKeys), column("RegPath"), column("Regvalue"),
                                      column("Enabled")}),
                        false, {{QStringLiteral("Enabled"), true}});
        }
        if (list == u"computers") {
            GridDeclaration computers;
            computers.columns = {column("Notscanned", "", {.kind = ColumnEditor::Kind::StatePicture}),
                                 column("Computername", "Computer"), column("thedescription", "Description"),
                                 column("OS", "OS"), column("Domain", "Domain")};
            computers.columns[0].width = 22;
            computers.hiddenButtons = {NavigatorButton::Insert, NavigatorButton::Delete};
            computers.multiSelect = true;
            return show(catalogue::kComputerList, computers, true);
        }
        ADD_FAILURE() << "no list " << name;
        return nullptr;
    }
};

TEST_F(Lists, EnterAndTabMoveToTheNextCellAndOnToTheNextRow)
{
    // Row 1 is the first action and Confirmation the last column, so Tab from there has to wrap to
    // the first column of row 2.
    DataGrid* grid = showList("actions");
    grid->view()->setCurrentIndex(cell(grid, 1, "Description"));
    QTest::keyClick(grid->view(), Qt::Key_Enter);
    EXPECT_EQ(grid->view()->currentIndex(), cell(grid, 1, "Action"));
    grid->view()->setCurrentIndex(cell(grid, 1, "Confirmation"));
    QTest::keyClick(grid->view(), Qt::Key_Tab);
    EXPECT_EQ(grid->view()->currentIndex(), cell(grid, 2, "Description"));
}

TEST_F(Lists, CsvExportHoldsExactlyTheFilteredAndSortedRows)
{
    DataGrid* grid = showList("donotscan");
    grid->button(NavigatorButton::Filter)->click();
    ASSERT_TRUE(grid->filterBar()->isVisible());
    // "pc" in small letters keeps PC1 and PC2 and drops LAB1; the descending sort then puts PC2
    // first. The file has to follow both and leave out the new-item row.
    QTest::keyClicks(grid->filterBar()->editor(0), QStringLiteral("pc"));
    grid->view()->sortByColumn(0, Qt::DescendingOrder);

    const QString path = inventory.folder() + QStringLiteral("/list.csv");
    ASSERT_TRUE(grid->exportCsv(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows, and the C of "Computer" is one.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "Computer name (netbios name)\r\nPC2\r\nPC1\r\n"));

    // Closing the filter shows every row again rather than hiding some without a trace.
    grid->button(NavigatorButton::Filter)->click();
    // The three names and the new-item row.
    EXPECT_EQ(grid->model().rowCount(), 4);

    // The folder does not exist, so the file cannot be opened. A total of one message also proves
    // that the successful export above said nothing.
    EXPECT_FALSE(grid->exportCsv(inventory.folder() + QStringLiteral("/missing/list.csv")));
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(Lists, ExportFromTheContextMenuGivesATypedNameItsExtension)
{
    DataGrid* grid = showList("computers");
    const QString name = inventory.folder() + QStringLiteral("/computers");
    // The menu and the file dialog run event loops of their own, and sendEvent() below does not
    // return until they are done. What is to be pressed in them is therefore queued beforehand;
    // this first timer fires once the menu's loop runs.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A failed ASSERT inside a lambda leaves only the lambda; the test itself goes on.
        ASSERT_TRUE(menu);
        // A menu opened by the mouse has no entry chosen yet: Down goes to the first one and Enter
        // triggers it.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Enter);
    });
    // The delay lets the menu close and the dialog come up first. Capturing name by reference is
    // sound because the test function, still waiting in sendEvent(), keeps it alive.
    QTimer::singleShot(100, [&name] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // This is the object name of the field in Qt's own file dialog; a native dialog has no
        // such child to find.
        auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(fileName);
        fileName->setText(name);
        QTest::keyClick(fileName, Qt::Key_Enter);
    });
    const QPoint middle = grid->view()->viewport()->rect().center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, middle, grid->view()->viewport()->mapToGlobal(middle));
    QApplication::sendEvent(grid->view()->viewport(), &rightClick);

    // The name was given without an extension, so the file is found only if the export added
    // ".csv".
    QFile file(name + QStringLiteral(".csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The state picture's column is named, so that its values mean something in a spreadsheet.
    EXPECT_TRUE(file.readLine().startsWith("\xEF\xBB\xBF"
                                           "Notscanned,Computer,Description,OS,"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(Lists, CheckBoxFilterMatchesTheStateExactly)
{
    DataGrid* grid = showList("actions");
    grid->button(NavigatorButton::Filter)->click();
    auto* confirmation = qobject_cast<QComboBox*>(grid->filterBar()->editor(columnOf(grid, "Confirmation")));
    ASSERT_TRUE(confirmation);
    // If a combo box that is not editable has no such entry, setCurrentText() changes nothing; the
    // count below would then stay at 3.
    confirmation->setCurrentText(QStringLiteral("False"));
    ASSERT_EQ(grid->model().rowCount(), 2); // the new-item row and Ping
    EXPECT_EQ(cell(grid, 1, "Description").data().toString(), u"Ping");
}

// While a row the database refused stays in editing, a view's change to the new-item row is
// turned down; nothing is thrown through the view, which could not unwind it.
TEST_F(Lists, AChangeToTheNewItemRowWhileARowIsRefusedIsTurnedDown)
{
    DataGrid* grid = showList("actions");
    // Action is emptied and the post refused, which leaves Ping in editing. Changing the new-item
    // row would need a session of its own, and the dataset has just this one.
    dataSet->edit(grid->model().dataSetRow(rowOf(grid, "Description", "Ping")));
    dataSet->setValue(u"Action", QVariant());
    EXPECT_FALSE(grid->post());
    // Starts as true so that a call that throws cannot pass for one that returned false.
    bool changed = true;
    EXPECT_NO_THROW(changed = grid->model().setData(cell(grid, 0, "Enabled"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(changed);
    EXPECT_EQ(grid->model().dataSetRow(0), -1);
    EXPECT_EQ(inventory.scalar("SELECT count(*) FROM tsysactions"), u"2");
}

TEST_F(Lists, PastedTextLongerThanItsColumnIsRefusedWholeNotCut)
{
    DataGrid* grid = showList("guids");
    // Ten characters more than the 50 the column holds, as the message below counts them.
    const QString tooLong(60, u'g');
    QApplication::clipboard()->setText(tooLong);
    click(grid, 0, "Guid");
    // Opens the cell's editor, so that Ctrl+V goes into its line edit; without it the grid itself
    // takes the paste, as in the cases further down.
    press(Qt::Key_F2);
    press(Qt::Key_V, Qt::ControlModifier);
    // The editor has to keep all 60 characters, since a cut text could be stored without anyone
    // noticing.
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), tooLong);
    press(Qt::Key_Enter);

    EXPECT_EQ(messages, QStringList{"Field 'guid' holds at most 50 characters; the text given has 60."});
    const Dataset& guids = grid->model().dataSet();
    // Has to hold before the next line, which reads the row in editing; without a session that row
    // would be -1.
    ASSERT_EQ(guids.state(), Dataset::State::Insert);
    EXPECT_EQ(guids.value(guids.editingRow(), u"guid"), tooLong);
    EXPECT_EQ(inventory.scalar("SELECT count(*) FROM tblsafeguids"), u"0");
}

// Several cells are never put into one cell: pasted on the new-item row each line is a row,
// checked as typed, and a line refused is named while the others go in; elsewhere, or where
// the cells do not fit the columns, nothing is written and the message says why.
struct PasteCase {
    const char* list;
    const char* caption; // of the column pasted on
    const char* onRow;   // the first cell's text of the row pasted on; nullptr: the new-item row
    const char* clipboard;
    const char* message;
    const char* rows; // the table after it, as compared
    QStringList expected;
};

// Runs the one paste test for each case, with a freshly seeded inventory each time, so no case
// sees the rows another has added.
class PastedCells : public Lists, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PastedCells, AreRowsOfTheNewItemRowOrRefused)
{
    const PasteCase& paste = GetParam();
    DataGrid* grid = showList(paste.list);
    ASSERT_TRUE(grid);
    // A named row is searched in the column pasted on, so onRow has to be a text of that column.
    const int row = paste.onRow ? rowOf(grid, paste.caption, paste.onRow) : 0;
    ASSERT_GE(row, 0);
    click(grid, row, paste.caption);
    QApplication::clipboard()->setText(QString::fromUtf8(paste.clipboard));
    press(Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();

    // Comparing the whole list also proves that one paste gives one message, however many lines
    // were refused.
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(paste.message)});
    // A refused line must not leave its half-filled row in editing, where it would block the next
    // change.
    EXPECT_EQ(grid->model().dataSet().editingRow(), -1);
    EXPECT_EQ(inventory.rows(QString::fromLatin1(paste.rows)), paste.expected);
}

// In the first case "pc1 " is refused beside PC1: neither its case nor its trailing space makes it
// a different name, and NEW2 after it still goes in. In the second, "Users" is stored as q_users
// with sort order 40, and the message shows the refused line's tab as a space. The other three
// write nothing: two lines on an existing row, two cells where one column is left, and a column
// that takes no pasted text.
const PasteCase kPasteCases[] = {
    {"donotscan",
     "Computer name (netbios name)",
     nullptr,
     "NEW1\r\npc1 \r\nNEW2\r\n",
     "2 of 3 rows pasted. Not pasted:\n\"pc1 \": Another row of the list already holds \"pc1 \" in field "
     "'Computername', which tells the rows apart: give this row a value of its own.",
     "SELECT Computername FROM TsysDonotscan ORDER BY 1",
     {"LAB1", "NEW1", "NEW2", "PC1", "PC2"}},
    {"dashboard",
     "Report",
     nullptr,
     "Users\t40\r\nNo such report\t50\r\n",
     "1 of 2 rows pasted. Not pasted:\n\"No such report 50\": \"No such report\" is not in the list of Report: "
     "choose one of its entries.",
     "SELECT HomepageQuery, Sortorder FROM Tsysreporthomepage ORDER BY 2",
     {"q_sw|10", "q_disk|20", "q_users|30", "q_users|40"}},
    {"donotscan",
     "Computer name (netbios name)",
     "PC1",
     "PC-A1\r\nPC-A2\r\n",
     "The clipboard holds 2 cells, and a cell takes one. To add a row for each line, paste on the row \"Click here "
     "to add a new row\".",
     "SELECT Computername FROM TsysDonotscan ORDER BY 1",
     {"LAB1", "PC1", "PC2"}},
    {"donotscan",
     "Computer name (netbios name)",
     nullptr,
     "PC-A1\tCORP\r\n",
     "The clipboard's lines hold 2 cells, and from \"Computer name (netbios name)\" on the list has 1 column.",
     "SELECT Computername FROM TsysDonotscan ORDER BY 1",
     {"LAB1", "PC1", "PC2"}},
    {"registry",
     "Rootkey",
     nullptr,
     "HKEY_USERS\tSoftware\\x\r\nHKEY_USERS\tSoftware\\y\r\n",
     "\"Rootkey\" takes no pasted text.",
     "SELECT Rootkey, RegPath FROM TsysRegistry",
     {}},
};

// TEST_P only defines the test; this line gives it the cases to run with.
INSTANTIATE_TEST_SUITE_P(Lists, PastedCells, ::testing::ValuesIn(kPasteCases));

TEST_F(Lists, ThePasteMessageNamesTenRefusedLinesAndCountsTheRest)
{
    DataGrid* grid = showList("donotscan");
    click(grid, 0, "Computer name (netbios name)");
    // Twelve lines are refused, so ten are named and two counted. NEW comes last to show that the
    // refusals before it do not end the paste.
    QApplication::clipboard()->setText(QStringLiteral("PC1\n").repeated(12) + QStringLiteral("NEW\n"));
    press(Qt::Key_V, Qt::ControlModifier);

    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(u"1 of 13 rows pasted. Not pasted:\n")) << messages[0].toStdString();
    // The closing quote, colon and space match only the label in front of each reason; the name
    // alone occurs again inside the reason and would be counted twice.
    EXPECT_EQ(messages[0].count(u"\"PC1\": "), 10);
    EXPECT_TRUE(messages[0].endsWith(u"\nand 2 more.")) << messages[0].toStdString();
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Computername FROM TsysDonotscan ORDER BY 1")),
              (QStringList{"LAB1", "NEW", "PC1", "PC2"}));
}

} // namespace
} // namespace orv::console
