// Random clicks, keys and pastes on every editable sheet. After every step the grid shows what the
// database holds, except the one row in editing, and shows each row once; a cell opened and left
// without typing leaves the database as it was.
//
// ORV_RANDOM_INPUT_STEPS sets the steps per sheet (a short run by default);
// ORV_RANDOM_INPUT_SEED replays the run whose seed a failure printed.

#include "qt_printing.h"
#include "sheets.h"
#include "window_parts.h"

#include "grid/cell_editors.h"

#include <QApplication>
#include <QClipboard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <random>

namespace orv::console {
namespace {

using testing::Engine;
using testing::Sheets;
using testing::TableGrid;

const char kMoreRows[] =
    "INSERT INTO tblLicenses (softwareName, softwareVersion, Nrlicenses, Priceperlicense) VALUES"
    " ('Office', '16.0', 200, 10), ('Viewer', '1.2', 5, 0.5);"
    "INSERT INTO tblOsLicenses (OS, Nrlicenses, Priceperlicense) VALUES ('Windows 10 Pro', 12, 90);"
    "INSERT INTO tblApprovedSoftware (Software) VALUES ('Office'), ('Zip');"
    "INSERT INTO tblsafeguids (guid) VALUES ('{1}'), ('{2}');"
    "INSERT INTO TsysFiles (Searchfile, Enabled) VALUES ('a.exe', 1), ('b.exe', 0);"
    "INSERT INTO TsysScanSchedule VALUES ('PC1', 'CORP', 7);"
    "INSERT INTO tsysActiveScanDomains (Domainname, Netbiosname) VALUES ('corp.example', 'CORP');"
    "INSERT INTO TsysSerials (Product, Regkey, Enabled) VALUES ('Office', 'HKLM\\x', 1);"
    // Values an editor could show otherwise than stored: a title two reports share, a report the
    // catalogue lacks, an empty priority, a root key in its own case.
    "INSERT INTO tsysreports (Reporttitle, Reportquery) VALUES ('Shares', 'web30repshares'), ('Shares', 'web30repshares2');"
    "INSERT INTO Tsysreporthomepage (HomepageQuery, Sortorder, Priority) VALUES ('web30repshares2', 40, NULL),"
    " ('q_gone', 50, NULL);"
    "INSERT INTO TsysRegistry (Rootkey, RegPath, Regvalue, Enabled) VALUES ('hkey_local_machine', 'SOFTWARE\\x', 'v', 1);";

int fromEnvironment(const char* name, int otherwise)
{
    bool ok = false;
    // The flag tells an unset or unreadable variable from one set to 0, because the function
    // returns 0 for all of them.
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : otherwise;
}

// One form for a value whichever engine or editor produced it: numbers in their shortest form.
QString normalised(QString text)
{
    bool number = false;
    // Makes 10.00 and 10 equal, as well as 0.50 and 0.5. Text that happens to be a number is
    // changed too, which does no harm as both sides of the comparison pass through here.
    const double value = text.toDouble(&number);
    return number ? QString::number(value) : text;
}

class RandomInput : public Sheets, public ::testing::WithParamInterface<Engine> {
protected:
    // The rows are stored in the constructor, ahead of the first show(), so the sheets read them
    // on opening.
    RandomInput() : Sheets(GetParam()) { inventory.execute(kMoreRows); }

    // The rows the grid shows, less the one in editing; fails where a dataset row is shown
    // twice or not at all.
    QStringList shownRows(const DataGrid* grid) const
    {
        const GridModel& model = grid->model();
        const Dataset& dataSet = model.dataSet();
        QStringList rows;
        QList<int> seen;
        // Grid row 0 is the new item row when there is one; it stands for no stored row and is
        // left out.
        for (int row = model.hasNewItemRow() ? 1 : 0; row < model.rowCount(); ++row) {
            const int source = model.dataSetRow(row);
            EXPECT_GE(source, 0) << "grid row " << row << " shows no row";
            EXPECT_FALSE(seen.contains(source)) << "row " << source << " shown twice";
            seen << source;
            // The row in editing counts as seen, so the check for missing rows includes it, but
            // its values are not returned because they may differ from the stored ones.
            if (source < 0 || source == dataSet.editingRow())
                continue;
            QStringList values;
            for (int field = 0; field < dataSet.fieldCount(); ++field) {
                // Written in the form that inventory.rows() gives: a dash for NULL, 0 or 1 for a
                // flag, and bars between the values.
                const QVariant value = dataSet.value(source, field);
                values << (value.isNull()
                               ? QStringLiteral("-")
                               : normalised(value.typeId() == QMetaType::Bool ? QString::number(value.toInt())
                                                                              : value.toString()));
            }
            rows << values.join(u'|');
        }
        // While a new row is being typed, the dataset already counts it, but the loop skipped it
        // at grid row 0. With 3 dataset rows, one of them new, 2 must have been seen.
        const bool inNewItemRow = model.hasNewItemRow() && model.dataSetRow(0) >= 0;
        EXPECT_EQ(seen.size(), dataSet.rowCount() - (inNewItemRow ? 1 : 0)) << "rows missing from the grid";
        return rows;
    }

    // Asks the database itself instead of the dataset, with the fields in the dataset's order so
    // that the texts can be compared. The brackets allow field names that are SQL keywords or
    // contain blanks.
    QStringList storedRows(const Dataset& dataSet) const
    {
        QStringList fields;
        for (int field = 0; field < dataSet.fieldCount(); ++field)
            fields << u'[' + dataSet.fieldName(field) + u']';
        QStringList rows;
        for (const auto& row :
             inventory.rows(QStringLiteral("SELECT %1 FROM [%2]").arg(fields.join(u','), dataSet.source().name))) {
            QStringList values;
            for (const auto& value : row.split(u'|'))
                values << normalised(value);
            rows << values.join(u'|');
        }
        return rows;
    }

    void checkShowsTheDatabase(const DataGrid* grid)
    {
        const Dataset& dataSet = grid->model().dataSet();
        QStringList shown = shownRows(grid);
        QStringList stored = storedRows(dataSet);
        // The row in editing still holds its values as read in the database.
        const int unwritten = dataSet.state() == Dataset::State::Edit ? 1 : 0;
        // Each shown row uses up one stored row, so equal rows are matched by number and order
        // plays no part.
        for (const auto& row : std::as_const(shown))
            ASSERT_TRUE(stored.removeOne(row))
                << "shown but not stored: " << row.toStdString() << " stored " << stored.join(u';').toStdString();
        // What is left must be the old form of the row being edited. A row being added is not
        // stored yet, so in any state but Edit nothing may be left.
        ASSERT_EQ(stored.size(), unwritten)
            << "stored but not shown: " << stored.join(u'\n').toStdString() << " editing " << dataSet.editingRow()
            << " shown " << shown.join(u';').toStdString();
    }

    // Opens a cell that has an editor, by F2 or a double click, and leaves it by a click on another
    // row without typing. Where no row was in editing, nothing is written and nothing said.
    void openAndLeave(const std::function<int(int)>& pick, DataGrid* grid)
    {
        const GridModel& model = grid->model();
        const int first = model.hasNewItemRow() ? 1 : 0;
        QList<int> columns;
        for (int column = 0; column < model.columnCount(); ++column) {
            if (cell_editors::of(model.column(column).editor.kind))
                columns << column;
        }
        if (model.rowCount() <= first || columns.isEmpty())
            return;
        QTableView* view = grid->view();
        const Dataset& dataSet = model.dataSet();
        // What was typed before, in a row or in a cell still open, may be written now. Editors
        // closed are deleted first, so that those left are open, in sight or scrolled away.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool editing = dataSet.editingRow() >= 0 || QApplication::activePopupWidget()
                             || !view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
        const QStringList before = storedRows(dataSet);
        const qsizetype said = messages.size();

        const int row = first + pick(model.rowCount() - first);
        const QModelIndex index = model.index(row, columns[pick(int(columns.size()))]);
        view->scrollTo(index);
        const QPoint middle = view->visualRect(index).center();
        if (pick(2) == 0) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
            QTest::keyClick(view, Qt::Key_F2);
        } else {
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
        }
        if (model.rowCount() > 1) {
            const QModelIndex other = model.index((row + 1 + pick(model.rowCount() - 1)) % model.rowCount(), 0);
            view->scrollTo(other);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(other).center());
        }
        if (editing)
            return;
        EXPECT_EQ(storedRows(dataSet), before) << "opened and left: " << index.data().toString().toStdString();
        EXPECT_EQ(messages.size(), said) << messages.mid(said).join(u'\n').toStdString();
    }

    void switchAwayAndBack(const TableGrid& sheet)
    {
        QTabBar* bar = window->mainpage->tabBar();
        const int page = window->mainpage->currentIndex();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(page == 0 ? 1 : 0).center());
        show(sheet.sheet.constData(), sheet.grid.constData());
    }

    void randomStep(std::mt19937& random, const TableGrid& sheet, DataGrid* grid)
    {
        const auto pick = [&random](int count) {
            return std::uniform_int_distribution<int>(0, std::max(0, count - 1))(random);
        };
        QTableView* view = grid->view();
        // Input goes to this grid: Ctrl+Tab may have left it for the page's other controls.
        if (!QApplication::focusWidget() || !grid->isAncestorOf(QApplication::focusWidget()))
            view->setFocus();
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        const int kind = pick(100);
        if (kind < 25 && grid->model().rowCount() > 0) {
            const QModelIndex index =
                grid->model().index(pick(grid->model().rowCount()), pick(grid->model().columnCount()));
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
        } else if (kind < 50) {
            // Numbers with either separator among the letters.
            static const QString typed = QStringLiteral("ab19 -x,.");
            for (int count = 1 + pick(3); count > 0; --count)
                QTest::keyClick(QApplication::focusWidget() && grid->isAncestorOf(QApplication::focusWidget())
                                    ? QApplication::focusWidget()
                                    : view,
                                typed[pick(typed.size())].toLatin1());
        } else if (kind < 56) {
            // What spreadsheets copy among the rest: a cell, a column, a block.
            static const QString pasted[] = {QStringLiteral("12,5"),
                                             QStringLiteral("1.000"),
                                             QStringLiteral("a\nb"),
                                             QString(),
                                             QStringLiteral("PC-X\r\n"),
                                             QStringLiteral("PC-A1\r\nPC-A2\r\nPC-A3\r\n"),
                                             QStringLiteral("a\tb\r\nc\td\r\ne\tf\r\n")};
            QApplication::clipboard()->setText(pasted[pick(std::size(pasted))]);
            QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
        } else if (kind < 63) {
            openAndLeave(pick, grid);
        } else if (kind < 88) {
            static const QKeyCombination keys[] = {Qt::Key_Tab,
                                                   Qt::Key_Backtab,
                                                   Qt::Key_Enter,
                                                   Qt::Key_Escape,
                                                   Qt::Key_Up,
                                                   Qt::Key_Down,
                                                   Qt::Key_Left,
                                                   Qt::Key_Right,
                                                   Qt::Key_F2,
                                                   Qt::Key_Space,
                                                   Qt::ControlModifier | Qt::Key_Tab,
                                                   Qt::ControlModifier | Qt::Key_C};
            const QKeyCombination key = keys[pick(std::size(keys))];
            QTest::keyClick(focus, key.key(), key.keyboardModifiers());
        } else if (kind < 97) {
            static const NavigatorButton buttons[] = {NavigatorButton::Insert, NavigatorButton::Delete,
                                                      NavigatorButton::Refresh};
            // Delete asks first, and Refresh over a row the database refuses: either answer.
            const testing::NextQuestion answer(pick(2) == 0 ? Qt::Key_Y : Qt::Key_Escape);
            if (QToolButton* button = grid->button(buttons[pick(std::size(buttons))]))
                QTest::mouseClick(button, Qt::LeftButton);
        } else if (kind < 99) {
            switchAwayAndBack(sheet);
        } else {
            QTest::qWait(QApplication::doubleClickInterval() + 50); // a click's delayed editor opens
        }
        QApplication::processEvents();
    }
};

TEST_P(RandomInput, EveryGridShowsTheDatabaseAfterEveryStep)
{
    const int steps = fromEnvironment("ORV_RANDOM_INPUT_STEPS", 40);
    const auto seed = unsigned(fromEnvironment("ORV_RANDOM_INPUT_SEED", int(std::random_device{}() & 0x7fffffff)));
    std::cout << "ORV_RANDOM_INPUT_SEED=" << seed << std::endl;
    SCOPED_TRACE("ORV_RANDOM_INPUT_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    // Every editable grid of the sheet table; over the wire, three: money and numbers, a table
    // without a key, an identity.
    const bool overTheWire = GetParam() == Engine::SqlServer;
    std::vector<TableGrid> sheets = testing::tableGrids(sheetTable(module));
    std::erase_if(sheets, [overTheWire](const TableGrid& sheet) {
        return !sheet.editable
               || (overTheWire
                   && !QList<QByteArray>{"pgsoftwarelicenses", "pgactions", "pgfiles"}.contains(sheet.sheet));
    });
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.sheet.constData());
        DataGrid* grid = show(sheet.sheet.constData(), sheet.grid.constData());
        ASSERT_TRUE(grid);
        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            randomStep(random, sheet, grid);
            checkShowsTheDatabase(grid);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, RandomInput, ::testing::ValuesIn(testing::engines()),
                         [](const auto& param) { return testing::engineName(param.param); });

} // namespace
} // namespace orv::console
