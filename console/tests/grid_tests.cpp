// Grids among the window's sheets: a refused row brought back into sight, the credentials' buttons.

#include "qt_printing.h"
#include "sheets.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace orv::console {
namespace {

using testing::Sheets;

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

TEST_F(Sheets, OneClickOnACredentialCellShowsItsButton)
{
    inventory.execute(
        "INSERT INTO tsysDomainPasswords (Domain, Username, Password) VALUES ('CORP', 'CORP\\admin', 'x');");
    DataGrid* grid = show("pgdomaincredentials", "pwdgrid");
    // One of these rows is the stored one and the other the new-item row, so both kinds are tried.
    for (const int row : {1, 0}) {
        click(grid, row, "Username (domain\\username)");
        // indexWidget is null until an editor is open in the cell, so the single click must have
        // opened it.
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
