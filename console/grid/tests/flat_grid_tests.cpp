// The grid's sort and filter over rows the dataset keeps flat, against the values themselves.

#include "inventory.h"
#include "qt_printing.h"

#include "grid/datagrid.h"
#include "grid/gridmodel.h"
#include "store/ddmain.h"
#include "store/sort_key.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv::console {
namespace {

// Checks the grid's sort and filter against answers worked out here from the dataset's own values.
// A small inventory is opened through Tdmmain and a DataGrid is put over its computers; any
// message the grid gives fails the test. First each column is sorted both ways and compared with a
// stable sort by SortKey, then each text is tried as a filter on each column and compared with a
// plain search. The sorts build on one another: each starts from the order the last one left.
TEST(FlatGrid, SortsAndFiltersAsTheValuesSay)
{
    testing::Inventory inventory{
        "INSERT INTO tblComputers (Computername, Domain, Lastseen) VALUES"
        " ('pc-b', 'ACME', '2024-01-02'), ('PC-a', NULL, '2024-01-01'), ('Pc-C', 'acme', NULL),"
        " ('ärger', 'Zeta', '2023-12-31'), ('pc-10', 'ACME', '2024-01-02'), ('pc-9', '', '2024-01-03');"
        "INSERT INTO tblOperatingsystem (Computername, Description, Caption) VALUES"
        " ('pc-b', 'Desk', 'Windows 11 Pro'), ('PC-a', 'NOT SCANNED', 'windows 10'), ('ärger', NULL, 'Linux');"
        "INSERT INTO tblProcessor VALUES ('pc-b', 'CPU0', 'x', 2400), ('pc-b', 'CPU1', 'x', 2400);"};
    Tdmmain module{inventory.folder()};
    module.myconnection.setConnectionString(inventory.connectionString());
    module.myconnection.open();
    module.rstcomputers->open();
    ASSERT_TRUE(module.rstcomputers->texts(0));
    DataGrid grid(*module.dscomputers, {}, askYesNo,
                  [](QWidget*, const QString& text) { ADD_FAILURE() << text.toStdString(); });
    GridModel& model = grid.model();
    const Dataset& computers = *module.rstcomputers;

    const auto shownRows = [&] {
        QList<int> rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows << model.dataSetRow(row);
        return rows;
    };
    for (int column = 0; column < model.columnCount(); ++column) {
        const bool numeric = model.kind(column).numeric;
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE(model.column(column).field.toStdString());
            // Rows of equal values keep the order they had.
            QList<int> expected = shownRows();
            model.sort(column, order);
            const auto key = [&](int row) { return SortKey::of(computers.value(row, model.field(column)), numeric); };
            // Descending turns the comparison round, not the finished list, which would also
            // reverse equal rows: pc-b and pc-10, with the same Lastseen, keep their order both
            // ways.
            std::stable_sort(expected.begin(), expected.end(), [&](int left, int right) {
                const int compared = key(left).compare(key(right));
                return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
            });
            EXPECT_EQ(shownRows(), expected);
        }
    }
    // "ÄR" has to find "ärger", so case is ignored beyond ASCII too; the last text must leave an
    // empty list.
    for (const char* text : {"acme", "ÄR", "pc-1", "2024-01-02", "nothing like it"}) {
        for (int column = 0; column < model.columnCount(); ++column) {
            SCOPED_TRACE(std::string(text) + " in " + model.column(column).field.toStdString());
            model.setFilter(column, QString::fromUtf8(text));
            QList<int> expected;
            for (int row = 0; row < computers.rowCount(); ++row) {
                if (computers.value(row, model.field(column))
                        .toString()
                        .contains(QString::fromUtf8(text), Qt::CaseInsensitive))
                    expected << row;
            }
            QList<int> shown = shownRows();
            // The grid still has the order of the last sort, while the expected rows were gathered
            // in dataset order; only which rows are shown counts here.
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(shown, expected);
            // Otherwise this filter would still hold while the next column is tried.
            model.setFilter(column, {});
        }
    }
}

} // namespace
} // namespace orv::console
