// The grid's clipboard: the cells a spreadsheet copies and pastes, and the grid's rows copied
// and pasted back by the keys a person uses.

#include "one_grid.h"
#include "qt_printing.h"

#include "grid/clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace orv::console {
namespace {

using testing::OneGrid;
using Cells = QList<QStringList>;

TEST(SpreadsheetCells, AreReadAsSpreadsheetsWriteThem)
{
    const struct {
        const char* text;
        Cells cells;
    } cases[] = {
        {"", {}},
        {"PC-X\r\n", {{"PC-X"}}},
        {"PC-X", {{"PC-X"}}},
        {"\r\n", {{""}}},
        {"a\r\nb\nc\rd", {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"a\tb\r\nc\t\r\n", {{"a", "b"}, {"c", ""}}},
        {"\t\n", {{"", ""}}},
        {"\"two\nlines\"\tx\n", {{"two\nlines", "x"}}},
        {"\"say \"\"hi\"\"\"\n", {{"say \"hi\""}}},
        // A quote that closes no cell is text.
        {"\"open\tx\n", {{"\"open", "x"}}},
        {"\"a\"b\tc", {{"\"a\"b", "c"}}},
        {"a\"b\"\n", {{"a\"b\""}}},
    };
    for (const auto& [text, cells] : cases)
        EXPECT_EQ(spreadsheetCells(QString::fromLatin1(text)), cells) << text;
    // Lines copied from a program that keeps its text in paragraphs.
    EXPECT_EQ(spreadsheetCells(u"PC-A1\u2029PC-A2\u2028PC-A3\u2029"), (Cells{{"PC-A1"}, {"PC-A2"}, {"PC-A3"}}));
}

TEST(SpreadsheetText, QuotesWhatWouldSplitACellAndReadsBackAsItself)
{
    const Cells rows{{"PC1", "a\tb", ""}, {"two\r\nlines", "\"quoted\"", "say \"hi\""}};
    EXPECT_EQ(spreadsheetText(rows), u"PC1\t\"a\tb\"\t\n\"two\r\nlines\"\t\"\"\"quoted\"\"\"\tsay \"hi\"\n");
    EXPECT_EQ(spreadsheetCells(spreadsheetText(rows)), rows);
}

class ComputersNotScanned : public OneGrid {
protected:
    ComputersNotScanned() : OneGrid("INSERT INTO TsysDonotscan (Computername) VALUES ('PC1'), ('LAB1'), ('PC2');") {}

    QStringList names() const
    {
        return inventory.rows(QStringLiteral("SELECT Computername FROM TsysDonotscan ORDER BY 1"));
    }
};

// Rows copied, deleted and pasted on the new-item row come back as they were; nothing else does.
TEST_F(ComputersNotScanned, RowsCopiedPasteBackAsRows)
{
    GridDeclaration declaration;
    declaration.newItemRow = true;
    declaration.multiSelect = true;
    DataGrid* grid = show(u"TsysDonotscan", declaration);
    const int pc2 = rowOf(grid, "Computername", "PC2");
    click(grid, rowOf(grid, "Computername", "PC1"), "Computername");
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid->view()->visualRect(cell(grid, pc2, "Computername")).center());
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"PC1\nPC2\n");

    const testing::NextQuestion yes(Qt::Key_Y);
    grid->button(NavigatorButton::Delete)->click();
    ASSERT_EQ(names(), QStringList{"LAB1"});
    grid->activateWindow(); // as the question's box gives the focus back
    ASSERT_TRUE(QTest::qWaitForWindowActive(grid));
    click(grid, 0, "Computername");
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{"LAB1", "PC1", "PC2"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// With no row selected, the current one: the new-item row holds nothing to copy.
TEST_F(ComputersNotScanned, CopyTakesTheCurrentRowAndNeverTheNewItemRow)
{
    GridDeclaration declaration;
    declaration.newItemRow = true;
    DataGrid* grid = show(u"TsysDonotscan", declaration);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    click(grid, 0, "Computername");
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"before");
    click(grid, rowOf(grid, "Computername", "LAB1"), "Computername");
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"LAB1\n");
}

} // namespace
} // namespace orv::console
