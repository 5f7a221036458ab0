// Sorting and filtering a grid of 100,000 or 1,000,000 rows, from the request (a header click, a
// filter typed) to the grid painted again, against std::stable_sort of the same values (and a
// plain scan of them for the filter) in the same process; the first sort of a column of each kind,
// which ranks its values first (a text column in the order read and one of repeated texts, one
// of whole numbers, one of dates and times); and the memory the dataset and the grid take per row:
// what the program holds allocated for them (what it freed the allocator may keep resident, and
// is not counted), and what more is resident.
// The grid is the Computers list of a generated inventory, on Qt's offscreen platform: the demo
// generator's, or one in which nearly every text is distinct (see inventories.h), kept between
// runs. One inventory per run, so that what one leaves allocated does not count for the other.
// Usage: bench_grid_sort_filter [runs] [demo|distinct|FILE] [computers]  (100,000 unless given)

#include "grid/datagrid.h"
#include "grid/gridmodel.h"
#include "inventories.h"
#include "measure.h"
#include "store/ddmain.h"
#include "testing/child_process.h"

#include <QApplication>
#include <QFileInfo>
#include <QTableView>

#include <malloc.h>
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

// What the program holds allocated, whether or not the allocator has returned what it freed.
double allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QString shape = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("demo");
    const int computers = argc > 3 ? std::max(1, std::atoi(argv[3])) : 100000;
    QString database = shape;
    if (shape == u"demo")
        database = QString::fromStdString(keptDemoInventory(computers, 1000));
    else if (shape == u"distinct")
        database = QString::fromStdString(keptDistinctInventory(computers));

    using namespace orv::console;
    Tdmmain dmmain(QFileInfo(database).absolutePath());
    dmmain.myconnection.setConnectionString(QStringLiteral("Data Source=(embedded);Initial Catalog=") + database);
    dmmain.myconnection.open();
    // The dataset alone: what its rows hold allocated once read.
    const double beforeDataset = allocatedBytes();
    dmmain.rstcomputers->open();
    const double datasetAllocated = allocatedBytes() - beforeDataset;
    dmmain.rstcomputers->close();

    // The grid is shown before the list is read, so that what a window takes whatever it shows
    // (at this size about 4 MB of pixels) does not count as memory per row.
    DataGrid grid(*dmmain.dscomputers, {}, askYesNo,
                  [](QWidget*, const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    grid.resize(1280, 800);
    grid.show();
    QApplication::processEvents();
    const double emptyResident = residentBytes();
    const double emptyAllocated = allocatedBytes();
    dmmain.rstcomputers->open();
    QApplication::processEvents();
    const int rows = grid.model().rowCount();
    const int column = grid.model().columnOfField(u"OS");
    const int field = grid.model().field(column);
    grid.view()->sortByColumn(column, Qt::AscendingOrder);
    grid.model().setFilter(column, QStringLiteral("windows"));
    grid.model().setFilter(column, {});
    // Sorting and filtering allocate their working memory; what stays is the grid's.
    const double wholeResident = residentBytes() - emptyResident;
    const double wholeAllocated = allocatedBytes() - emptyAllocated;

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

    // Each first sort ranks its column: the grid keeps the ranks of the last column sorted only,
    // so sorting another one in between makes the next sort of this one a first sort again.
    struct Kind {
        const char* what;
        const char* field;
    };
    const Kind kinds[] = {{"texts in the order read", "Computername"},
                          {"repeated texts", "OS"},
                          {"whole numbers", "Notscanned"},
                          {"dates and times", "Lastseen"}};
    for (const Kind& kind : kinds) {
        const int sorted = grid.model().columnOfField(QString::fromLatin1(kind.field));
        require(sorted >= 0, "finding the column", kind.field);
        std::vector<double> firstSort;
        for (int i = 0; i < runs; ++i) {
            grid.view()->sortByColumn(sorted == column ? column + 1 : column, Qt::AscendingOrder);
            firstSort.push_back(timed([&] {
                grid.view()->sortByColumn(sorted, Qt::AscendingOrder);
                grid.view()->viewport()->repaint();
            }));
        }
        std::printf("first sort of %s (%s), %d rows: median %.1f ms over %d runs (goal: under 100 ms)\n", kind.what,
                    kind.field, rows, median(firstSort), runs);
    }

    std::printf("sort %d rows: grid median %.1f ms, std::stable_sort median %.1f ms over %d runs; "
                "ratio grid/stable_sort: %.2f (goal: no slower than before, about 1)\n",
                rows, median(gridSort), median(referenceSort), runs, median(gridSort) / median(referenceSort));
    std::printf(
        "filter %d rows: grid median %.1f ms, plain scan median %.1f ms; ratio grid/scan: %.2f (goal: at most 1.5)\n",
        rows, median(gridFilter), median(referenceFilter), median(gridFilter) / median(referenceFilter));
    std::printf("memory per row: whole grid %.0f bytes allocated, of which the dataset %.0f; resident %.0f bytes "
                "(goal: at most 300 each)\n",
                wholeAllocated / rows, datasetAllocated / rows, wholeResident / rows);
    return 0;
}
