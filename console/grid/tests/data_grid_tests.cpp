// The grid on its own, over one table: selection, check boxes, ellipsis buttons, CSV.

#include "one_grid.h"
#include "qt_printing.h"

#include "grid/csv.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace orv::console {
namespace {

using testing::OneGrid;

// Drives a DataGrid over one seeded table through its view, buttons and keys, then checks the
// database, the dataset's editing session and the collected messages. Each fixture's constructor
// holds the SQL rows its tests work on; show() puts the grid over a table and the test acts on
// what it returns. The painting test compares pixels with a second delegate, and the CSV test
// needs no grid at all. Where a declaration asks for a new-item row, that is grid row 0 and the
// data starts at row 1.
class DoNotScan : public OneGrid {
protected:
    DoNotScan() : OneGrid("INSERT INTO TsysDonotscan (Computername) VALUES ('PC1'), ('LAB1'), ('PC2');") {}
};

TEST_F(DoNotScan, DeleteRemovesEverySelectedRowOfAMultiSelectGrid)
{
    GridDeclaration declaration;
    declaration.multiSelect = true;
    DataGrid* grid = show(u"TsysDonotscan", declaration);
    // Select without Clear adds to the selection, so the second call keeps row 0 selected; Rows
    // widens the one index to its whole row.
    grid->view()->selectionModel()->select(grid->model().index(0, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->view()->selectionModel()->select(grid->model().index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Read before the delete, because afterwards index 1 would mean another row or none.
    const QString kept = grid->model().index(1, 0).data().toString();
    // click() runs the whole delete before it returns, so the answer to its question has to be
    // prepared first.
    const testing::NextQuestion yes(Qt::Key_Y);
    grid->button(NavigatorButton::Delete)->click();
    // With one row left group_concat gives the bare name; a second survivor would add a comma and
    // another name.
    EXPECT_EQ(inventory.scalar("SELECT group_concat(Computername) FROM TsysDonotscan"), kept);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

class Actions : public OneGrid {
protected:
    Actions()
        : OneGrid("INSERT INTO tsysactions (Description, Action, Icon, sortorder, enabled, confirmation) VALUES"
                  " ('Ping', 'ping %c', 'ping.gif', 2, 1, 0), ('Remote desktop', 'mstsc /v:%c', 'rdp.gif', 1, 1, 1);")
    {}
};

TEST_F(Actions, AReadOnlySourceTakesNoBoxClick)
{
    DataGrid* grid = show(u"tsysactions", {}, true);
    // The whole table as one string, so that a change in any column of any row shows up.
    const QString before = inventory.rows(QStringLiteral("SELECT * FROM tsysactions ORDER BY 1")).join(u';');
    clickBox(grid, 0, "enabled");
    QTest::keyClick(grid->view(), Qt::Key_Space);
    // A session begun but not posted would leave the table as it was, so the open session is
    // checked apart from the stored rows.
    EXPECT_EQ(dataSet->editingRow(), -1);
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT * FROM tsysactions ORDER BY 1")).join(u';'), before);
}

// The style's own cell, with the grid's line at its right: what the grid must draw to the pixel.
class StyleCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The line goes on after the base class has painted, or the cell's background would cover it.
    // QRect's right edge lies inside the rectangle: a cell at x 0 and 100 wide gets its line at x
    // 99. The painter is shared with the cells drawn next, hence save and restore around the pen.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

class PaintedTexts : public OneGrid {
protected:
    // NULL and the empty string both occur, since each has to come out as a blank cell, and one
    // text has a tab in its middle.
    PaintedTexts()
        : OneGrid("INSERT INTO tsysactions (Description, Action, Icon, sortorder, enabled, confirmation) VALUES"
                  " ('Ping', 'ping %c', 'ping.gif', 2, 1, 0),"
                  " ('Remote desktop to the computer, with a description far too long for its column', 'mstsc', '',"
                  " 1234567, 1, 1),"
                  " ('\u0627\u0644\u062d\u0627\u0633\u0648\u0628 fi ffl AV To', 'x\ty', NULL, -3, 0, 0),"
                  " ('', 'WAVE Ta', 'i.gif', NULL, NULL, 1);")
    {}
};

// Cells drawn again from their kept layouts, selected or not, focused, after a column is narrowed
// and widened, are the style's cells: short and cut texts, numbers to the right, joined and
// kerned letters, an empty cell.
TEST_F(PaintedTexts, CellsAreTheStylesToThePixel)
{
    DataGrid* grid = show(u"tsysactions", {}, true);
    QTableView* view = grid->view();
    // Kept so that compare() can put it back; a view does not own its delegate, so swapping
    // deletes neither of the two.
    QAbstractItemDelegate* gridCells = view->itemDelegate();
    StyleCells styleCells;
    const auto compare = [&](const char* when) {
        SCOPED_TRACE(when);
        // Nothing changes between the two grabs, so the second can draw from layouts the first one
        // left; different pixels would mean that reuse alters the picture.
        const QImage drawn = view->viewport()->grab().toImage();
        EXPECT_TRUE(view->viewport()->grab().toImage() == drawn) << "drawn again from the kept layouts";
        view->setItemDelegate(&styleCells);
        const QImage expected = view->viewport()->grab().toImage();
        view->setItemDelegate(gridCells);
        EXPECT_TRUE(drawn == expected);
    };
    compare("as shown");
    view->selectRow(1);
    view->setFocus();
    compare("a row selected, a cell current");
    QHeaderView* header = view->horizontalHeader();
    // The last comparison needs exactly the first width again: a text cut for a third of it, say
    // 50 of 150 pixels, must not still be drawn cut.
    const int width = header->sectionSize(0);
    header->resizeSection(0, width / 3);
    compare("narrowed");
    header->resizeSection(0, width);
    compare("widened again");
}

class Credentials : public OneGrid {
protected:
    Credentials()
        : OneGrid("INSERT INTO tsysDomainPasswords (Domain, Username, Password) VALUES ('CORP', 'CORP\\admin', 'x');")
    {}
};

TEST_F(Credentials, EllipsisButtonHandsItsRowToTheHandler)
{
    GridDeclaration declaration;
    declaration.columns = {{.field = QStringLiteral("Domain")},
                           {.field = QStringLiteral("Username")},
                           {.field = QStringLiteral("Password"), .editor = ColumnEditor::ellipsis()}};
    declaration.newItemRow = true;
    DataGrid* grid = show(u"tsysDomainPasswords", declaration);

    QList<std::pair<QString, int>> pressed;
    // The handler sets values and posts without starting a session, so the grid must have the
    // pressed row in editing before it emits the signal. A new row is told by the Insert state and
    // gets its other two fields here as well.
    QObject::connect(grid, &DataGrid::ellipsisButtonClick, [&](const QString& field, int row) {
        pressed.append({field, row});
        if (dataSet->state() == Dataset::State::Insert) {
            dataSet->setValue(u"Domain", QStringLiteral("LAB"));
            dataSet->setValue(u"Username", QStringLiteral("LAB\\svc"));
        }
        dataSet->setValue(u"Password", QStringLiteral("stored text"));
        dataSet->post();
    });

    QWidget* editor = openEditor(grid, 0, "Password");
    ASSERT_TRUE(editor);
    // Taken while the new row is still in editing; the handler's post ends that session.
    const int newRow = dataSet->editingRow();
    editor->findChild<QToolButton*>()->click();
    // Looked up only now, because the posted row joins right under the new-item row and moves CORP
    // from grid row 1 to 2.
    const int corp = rowOf(grid, "Domain", "CORP");
    editor = openEditor(grid, corp, "Password");
    QTest::keyClicks(editor->focusProxy(), QStringLiteral("typed first"));
    editor->findChild<QToolButton*>()->click();

    // The signal carries the dataset's row numbers, not the grid's: CORP stands at grid row 2 here
    // but is dataset row 0.
    EXPECT_EQ(pressed,
              (QList<std::pair<QString, int>>{{"Password", newRow}, {"Password", grid->model().dataSetRow(corp)}}));
    EXPECT_EQ(inventory.scalar("SELECT group_concat(Domain || ' ' || Username || ' ' || Password, '; ') FROM "
                               "tsysDomainPasswords"),
              u"CORP CORP\\admin stored text; LAB LAB\\svc stored text");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// F4 on the new-item row while another row is in editing that the database refuses starts no
// row: the refusal is said, and nothing is thrown through the key's handler.
TEST_F(Credentials, TheEllipsisKeyOnTheNewItemRowWhileARowIsRefusedStartsNoRow)
{
    GridDeclaration declaration;
    declaration.columns = {{.field = QStringLiteral("Domain")},
                           {.field = QStringLiteral("Password"), .editor = ColumnEditor::ellipsis()}};
    declaration.newItemRow = true;
    DataGrid* grid = show(u"tsysDomainPasswords", declaration);
    int pressed = 0;
    QObject::connect(grid, &DataGrid::ellipsisButtonClick, [&pressed] { ++pressed; });
    // Only edited, not posted: the refusal comes when something tries to post this row, which F4
    // on another row has to do first.
    dataSet->edit(grid->model().dataSetRow(1));
    dataSet->setValue(u"Domain", QVariant());

    grid->view()->setFocus();
    grid->view()->setCurrentIndex(cell(grid, 0, "Password"));
    EXPECT_NO_THROW(QTest::keyClick(grid->view(), Qt::Key_F4));
    QApplication::processEvents();

    EXPECT_EQ(pressed, 0);
    // The refused row is still the one in editing, and the new-item row has no dataset row behind
    // it.
    EXPECT_EQ(dataSet->editingRow(), grid->model().dataSetRow(1));
    EXPECT_EQ(grid->model().dataSetRow(0), -1);
    EXPECT_FALSE(messages.isEmpty());
    // group_concat leaves NULLs out, so a stored NULL domain would not give CORP here.
    EXPECT_EQ(inventory.scalar("SELECT group_concat(Domain) FROM tsysDomainPasswords"), u"CORP");
}

TEST(Csv, QuotesWhatSpreadsheetsWouldSplit)
{
    // A comma, a quote or a line break puts the field in quotes, and quotes inside are doubled.
    // The empty last field leaves just its comma, and the row ends in CR LF while the line break
    // inside a field stays a bare LF.
    EXPECT_EQ(csvText({{"plain", "a,b", "say \"hi\"", "two\nlines", ""}}),
              QByteArray("\xEF\xBB\xBF"
                         "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\r\n"));
    // What a spreadsheet would run as a formula shows as text; numbers stay numbers.
    EXPECT_EQ(csvText({{"=1+2", "+cmd|' /C calc'!A0", "@SUM(A1)", "-", "=a,b", "\tx", "-5", "+3.5", "a=b"}}),
              QByteArray("\xEF\xBB\xBF"
                         "'=1+2,'+cmd|' /C calc'!A0,'@SUM(A1),'-,\"'=a,b\",'\tx,-5,+3.5,a=b\r\n"));
}

} // namespace
} // namespace orv::console
