// Sorting and filtering a 100,000-row grid, from the request (a header click, a filter typed) to
// the grid painted again, against std::stable_sort of the same values (and a plain scan of them
// for the filter) in the same process; and the memory the dataset and the grid take per row.
// The grid is the Computers list of a generated inventory, on Qt's offscreen platform.
// Usage: bench_grid_sort_filter [runs] [database]  (the database is generated when absent)

#include "measure.h"
#include "grid/datagrid.h"
#include "grid/gridmodel.h"
#include "store/ddmain.h"
#include "testing/child_process.h"

#include <QApplication>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

using namespace orv::bench;

namespace {

double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

template <typename Action>
double timed(Action action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return Milliseconds(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir folder;
    const QString database = argc > 2 ? QString::fromLocal8Bit(argv[2]) : folder.filePath(QStringLiteral("bench.db"));
    if (!QFileInfo::exists(database)) {
        std::printf("generating %s ...\n", qPrintable(database));
        const auto run = orv::testing::runProgram(
            ORVDEMO_PATH, {database.toStdString(), "--computers", "100000", "--software-rows", "1000"}, {},
            std::chrono::minutes(10));
        if (run.exitCode != 0 || run.timedOut) {
            std::fprintf(stderr, "orvdemo failed: %s\n", run.standardError.c_str());
            return 1;
        }
    }

    using namespace orv::console;
    Tdmmain dmmain(QFileInfo(database).absolutePath());
    dmmain.myconnection.setConnectionString(QStringLiteral("Data Source=(embedded);Initial Catalog=") + database);
    dmmain.myconnection.open();
    const double empty = residentBytes();
    dmmain.rstcomputers->open();
    const double withDataset = residentBytes();
    DataGrid grid(*dmmain.dscomputers, {}, [](QWidget*, const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    grid.resize(1280, 800);
    grid.show();
    QApplication::processEvents();
    const int rows = grid.model().rowCount();
    const int column = grid.model().columnOfField(u"OS");
    const int field = grid.model().field(column);
    grid.view()->sortByColumn(column, Qt::AscendingOrder);
    grid.model().setFilter(column, QStringLiteral("windows"));
    grid.model().setFilter(column, {});
    // Sorting and filtering allocate their working memory; what stays is the grid's.
    const double withGrid = residentBytes();

    std::vector<QString> values;
    values.reserve(rows);
    for (int row = 0; row < rows; ++row)
        values.push_back(dmmain.rstcomputers->value(row, field).toString());

    std::vector<double> gridSort, referenceSort, gridFilter, referenceFilter;
    for (int i = 0; i < runs; ++i) {
        const Qt::SortOrder order = i % 2 ? Qt::DescendingOrder : Qt::AscendingOrder;
        gridSort.push_back(timed([&] {
            grid.view()->sortByColumn(column, order);
            grid.view()->viewport()->repaint();
        }));
        std::vector<QString> copy = values;
        referenceSort.push_back(timed([&] {
            std::stable_sort(copy.begin(), copy.end(), [&](const QString& left, const QString& right) {
                const int compared = left.compare(right, Qt::CaseInsensitive);
                return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
            });
        }));
        gridFilter.push_back(timed([&] {
            grid.model().setFilter(column, QStringLiteral("windows 11"));
            grid.view()->viewport()->repaint();
        }));
        std::vector<int> kept;
        referenceFilter.push_back(timed([&] {
            kept.clear();
            for (int row = 0; row < rows; ++row) {
                if (values[row].contains(QStringLiteral("windows 11"), Qt::CaseInsensitive))
                    kept.push_back(row);
            }
        }));
        grid.model().setFilter(column, {});
    }

    std::printf("sort %d rows: grid median %.1f ms, std::stable_sort median %.1f ms over %d runs; "
                "ratio grid/stable_sort: %.2f (goal: at most 5)\n",
                rows, median(gridSort), median(referenceSort), runs, median(gridSort) / median(referenceSort));
    std::printf("filter %d rows: grid median %.1f ms, plain scan median %.1f ms; ratio grid/scan: %.2f\n", rows,
                median(gridFilter), median(referenceFilter), median(gridFilter) / median(referenceFilter));
    std::printf("memory per row: dataset %.0f bytes, grid on top of it %.0f bytes\n", (withDataset - empty) / rows,
                (withGrid - withDataset) / rows);
    return 0;
}
