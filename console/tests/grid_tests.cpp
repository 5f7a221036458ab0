#include "qt_printing.h"
#include "sheets.h"

#include "grid/filterbar.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace orv::console {
namespace {

using testing::Sheets;

TEST_F(Sheets, EnterAndTabMoveToTheNextCellAndOnToTheNextRow)
{
    DataGrid* grid = show("pgactions", "DSactions");
    grid->view()->setCurrentIndex(cell(grid, 1, "Description"));
    QTest::keyClick(grid->view(), Qt::Key_Enter);
    EXPECT_EQ(grid->view()->currentIndex(), cell(grid, 1, "Action"));
    grid->view()->setCurrentIndex(cell(grid, 1, "Confirmation"));
    QTest::keyClick(grid->view(), Qt::Key_Tab);
    EXPECT_EQ(grid->view()->currentIndex(), cell(grid, 2, "Description"));
}

TEST_F(Sheets, CsvExportHoldsExactlyTheFilteredAndSortedRows)
{
    DataGrid* grid = show("pgdonotscan", "DSDonotscan");
    grid->button(NavigatorButton::Filter)->click();
    ASSERT_TRUE(grid->filterBar()->isVisible());
    QTest::keyClicks(grid->filterBar()->editor(0), QStringLiteral("pc"));
    grid->view()->sortByColumn(0, Qt::DescendingOrder);

    const QString path = inventory.folder() + QStringLiteral("/list.csv");
    ASSERT_TRUE(grid->exportCsv(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "Computer name (netbios name)\r\nPC2\r\nPC1\r\n"));

    // Closing the filter shows every row again rather than hiding some without a trace.
    grid->button(NavigatorButton::Filter)->click();
    EXPECT_EQ(grid->model().rowCount(), 4);

    EXPECT_FALSE(grid->exportCsv(inventory.folder() + QStringLiteral("/missing/list.csv")));
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(Sheets, ExportFromTheContextMenuGivesATypedNameItsExtension)
{
    DataGrid* grid = show("tbcomputers", "computerview");
    const QString name = inventory.folder() + QStringLiteral("/computers");
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Enter);
    });
    QTimer::singleShot(100, [&name] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(fileName);
        fileName->setText(name);
        QTest::keyClick(fileName, Qt::Key_Enter);
    });
    const QPoint middle = grid->view()->viewport()->rect().center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, middle, grid->view()->viewport()->mapToGlobal(middle));
    QApplication::sendEvent(grid->view()->viewport(), &rightClick);

    QFile file(name + QStringLiteral(".csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The state picture's column is named, so that its values mean something in a spreadsheet.
    EXPECT_TRUE(file.readLine().startsWith("\xEF\xBB\xBF"
                                           "Notscanned,Computer,Description,OS,"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(Sheets, CheckBoxFilterMatchesTheStateExactly)
{
    DataGrid* grid = show("pgactions", "DSactions");
    grid->button(NavigatorButton::Filter)->click();
    auto* confirmation = qobject_cast<QComboBox*>(grid->filterBar()->editor(columnOf(grid, "Confirmation")));
    ASSERT_TRUE(confirmation);
    confirmation->setCurrentText(QStringLiteral("False"));
    ASSERT_EQ(grid->model().rowCount(), 2); // the new-item row and Ping
    EXPECT_EQ(cell(grid, 1, "Description").data().toString(), u"Ping");
}

// While a row the database refused stays in editing, a view's change to the new-item row is
// turned down; nothing is thrown through the view, which could not unwind it.
TEST_F(Sheets, AChangeToTheNewItemRowWhileARowIsRefusedIsTurnedDown)
{
    DataGrid* grid = show("pgactions", "DSactions");
    module.rstactions->edit(grid->model().dataSetRow(rowOf(grid, "Description", "Ping")));
    module.rstactions->setValue(u"Action", QVariant());
    EXPECT_FALSE(grid->post());
    bool changed = true;
    EXPECT_NO_THROW(changed = grid->model().setData(cell(grid, 0, "Enabled"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(changed);
    EXPECT_EQ(grid->model().dataSetRow(0), -1);
    EXPECT_EQ(inventory.scalar("SELECT count(*) FROM tsysactions"), u"2");
}

// A row refused as its sheet is left comes back into sight, current, rather than waiting on a
// hidden page; closing the window meanwhile shows it too.
TEST_F(Sheets, ARowRefusedOnLeavingItsSheetBringsTheSheetBack)
{
    inventory.execute("INSERT INTO TsysScanSchedule VALUES ('PC1', 'CORP', 7), ('PC2', 'CORP', 2);");
    DataGrid* schedule = show("pgschedule", "dsschedule");
    type(openEditor(schedule, rowOf(schedule, "Computername", "PC2"), "Computername"), "pc1", Qt::Key_Tab);
    const auto showsTheRefusedRow = [&] {
        QApplication::processEvents();
        EXPECT_TRUE(schedule->isVisible());
        EXPECT_EQ(schedule->model().dataSetRow(schedule->view()->currentIndex().row()),
                  module.rstschedule->editingRow());
    };

    show("pgdonotscan", "DSDonotscan");
    ASSERT_EQ(messages.size(), 1);
    showsTheRefusedRow();
    show("tbcomputers", "computerview");
    window->close();
    EXPECT_TRUE(window->isVisible());
    showsTheRefusedRow();

    QTest::keyClick(schedule->view(), Qt::Key_Escape);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Computername FROM TsysScanSchedule ORDER BY 1")),
              (QStringList{"PC1", "PC2"}));
}

TEST_F(Sheets, PastedTextLongerThanItsColumnIsRefusedWholeNotCut)
{
    DataGrid* grid = show("pgallowedguids", "dsapprovedguids");
    const QString tooLong(60, u'g');
    QApplication::clipboard()->setText(tooLong);
    click(grid, 0, "Guid");
    press(Qt::Key_F2);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), tooLong);
    press(Qt::Key_Enter);

    EXPECT_EQ(messages, QStringList{"Field 'guid' holds at most 50 characters; the text given has 60."});
    const Dataset& guids = grid->model().dataSet();
    ASSERT_EQ(guids.state(), Dataset::State::Insert);
    EXPECT_EQ(guids.value(guids.editingRow(), u"guid"), tooLong);
    EXPECT_EQ(inventory.scalar("SELECT count(*) FROM tblsafeguids"), u"0");
}

// Several cells are never put into one cell: pasted on the new-item row each line is a row,
// checked as typed, and a line refused is named while the others go in; elsewhere, or where
// the cells do not fit the columns, nothing is written and the message says why.
struct PasteCase {
    const char* sheet;
    const char* grid;
    const char* caption; // of the column pasted on
    const char* onRow;   // the first cell's text of the row pasted on; nullptr: the new-item row
    const char* clipboard;
    const char* message;
    const char* rows; // the table after it, as compared
    QStringList expected;
};

class PastedCells : public Sheets, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PastedCells, AreRowsOfTheNewItemRowOrRefused)
{
    const PasteCase& paste = GetParam();
    DataGrid* grid = show(paste.sheet, paste.grid);
    ASSERT_TRUE(grid);
    const int row = paste.onRow ? rowOf(grid, paste.caption, paste.onRow) : 0;
    ASSERT_GE(row, 0);
    click(grid, row, paste.caption);
    QApplication::clipboard()->setText(QString::fromUtf8(paste.clipboard));
    press(Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();

    EXPECT_EQ(messages, QStringList{QString::fromUtf8(paste.message)});
    EXPECT_EQ(grid->model().dataSet().editingRow(), -1);
    EXPECT_EQ(inventory.rows(QString::fromLatin1(paste.rows)), paste.expected);
}

const PasteCase kPasteCases[] = {
    {"pgdonotscan",
     "DSDonotscan",
     "Computer name (netbios name)",
     nullptr,
     "NEW1\r\npc1 \r\nNEW2\r\n",
     "2 of 3 rows pasted. Not pasted:\n\"pc1 \": Another row of the list already holds \"pc1 \" in field "
     "'Computername', which tells the rows apart: give this row a value of its own.",
     "SELECT Computername FROM TsysDonotscan ORDER BY 1",
     {"LAB1", "NEW1", "NEW2", "PC1", "PC2"}},
    {"pgdashboard",
     "dsdigitaldashboard",
     "Report",
     nullptr,
     "Users\t40\r\nNo such report\t50\r\n",
     "1 of 2 rows pasted. Not pasted:\n\"No such report 50\": \"No such report\" is not in the list of Report: "
     "choose one of its entries.",
     "SELECT HomepageQuery, Sortorder FROM Tsysreporthomepage ORDER BY 2",
     {"q_sw|10", "q_disk|20", "q_users|30", "q_users|40"}},
    {"pgdonotscan",
     "DSDonotscan",
     "Computer name (netbios name)",
     "PC1",
     "PC-A1\r\nPC-A2\r\n",
     "The clipboard holds 2 cells, and a cell takes one. To add a row for each line, paste on the row \"Click here "
     "to add a new row\".",
     "SELECT Computername FROM TsysDonotscan ORDER BY 1",
     {"LAB1", "PC1", "PC2"}},
    {"pgdonotscan",
     "DSDonotscan",
     "Computer name (netbios name)",
     nullptr,
     "PC-A1\tCORP\r\n",
     "The clipboard's lines hold 2 cells, and from \"Computer name (netbios name)\" on the list has 1 column.",
     "SELECT Computername FROM TsysDonotscan ORDER BY 1",
     {"LAB1", "PC1", "PC2"}},
    {"pgregistry",
     "dsregistry",
     "Rootkey",
     nullptr,
     "HKEY_USERS\tSoftware\\x\r\nHKEY_USERS\tSoftware\\y\r\n",
     "\"Rootkey\" takes no pasted text.",
     "SELECT Rootkey, RegPath FROM TsysRegistry",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Sheets, PastedCells, ::testing::ValuesIn(kPasteCases));

TEST_F(Sheets, ThePasteMessageNamesTenRefusedLinesAndCountsTheRest)
{
    DataGrid* grid = show("pgdonotscan", "DSDonotscan");
    click(grid, 0, "Computer name (netbios name)");
    QApplication::clipboard()->setText(QStringLiteral("PC1\n").repeated(12) + QStringLiteral("NEW\n"));
    press(Qt::Key_V, Qt::ControlModifier);

    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(u"1 of 13 rows pasted. Not pasted:\n")) << messages[0].toStdString();
    EXPECT_EQ(messages[0].count(u"\"PC1\": "), 10);
    EXPECT_TRUE(messages[0].endsWith(u"\nand 2 more.")) << messages[0].toStdString();
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Computername FROM TsysDonotscan ORDER BY 1")),
              (QStringList{"LAB1", "NEW", "PC1", "PC2"}));
}

TEST_F(Sheets, OneClickOnACredentialCellShowsItsButton)
{
    inventory.execute(
        "INSERT INTO tsysDomainPasswords (Domain, Username, Password) VALUES ('CORP', 'CORP\\admin', 'x');");
    DataGrid* grid = show("pgdomaincredentials", "pwdgrid");
    for (const int row : {1, 0}) {
        click(grid, row, "Username (domain\\username)");
        QWidget* editor = grid->view()->indexWidget(cell(grid, row, "Username (domain\\username)"));
        ASSERT_TRUE(editor) << row;
        EXPECT_TRUE(editor->findChild<QToolButton*>()->isVisible());
    }
    click(grid, 1, "Domain (netbiosname)"); // the new row, given nothing, is not written
    EXPECT_EQ(inventory.scalar("SELECT count(*) FROM tsysDomainPasswords"), u"1");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

} // namespace
} // namespace orv::console
