// The Computers page selecting the computers not seen for N days on a demo inventory of 100,000
// computers, from the call to the grid painted again, against the grid's sort of its "Last seen"
// column (header click to grid painted) in the same run, each from the list sorted by name; and
// the selection of older duplicates beside them. Two ages: 90 days, which selects every demo
// computer (all seen in 2024), and the middle of 2024, which selects about half of them.
// Usage: bench_select_stale [runs]

#include "computers_page.h"
#include "grid/datagrid.h"
#include "grid/gridmodel.h"
#include "inventories.h"
#include "measure.h"

#include <QApplication>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace orv::bench;

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("bench.db"));
    generateDemoInventory(database.toStdString(), 100000, 1000);

    ShownComputers shown(database, false);
    orv::console::ComputersPage& page = shown.page;
    QApplication::processEvents();
    QTableView* view = page.gdrcomp->view();
    const int rows = page.gdrcomp->model().rowCount();
    const int lastSeen = page.gdrcomp->model().columnOfField(u"Lastseen");
    const int midYear = int(QDate(2024, 7, 1).daysTo(QDate::currentDate()));

    // Each step starts from the list as the page opens it: sorted by name, nothing selected.
    const auto fromTheStart = [&] {
        view->sortByColumn(1, Qt::AscendingOrder);
        view->clearSelection();
        view->viewport()->repaint();
    };
    std::vector<double> sorts, allStale, halfStale, duplicates;
    qsizetype selectedAll = 0;
    qsizetype selectedHalf = 0;
    for (int i = 0; i < runs; ++i) {
        fromTheStart();
        sorts.push_back(timed([&] {
            view->sortByColumn(lastSeen, Qt::AscendingOrder);
            view->viewport()->repaint();
        }));
        fromTheStart();
        allStale.push_back(timed([&] {
            page.selectNotSeenFor(90);
            view->viewport()->repaint();
        }));
        selectedAll = view->selectionModel()->selectedRows().size();
        fromTheStart();
        halfStale.push_back(timed([&] {
            page.selectNotSeenFor(midYear);
            view->viewport()->repaint();
        }));
        selectedHalf = view->selectionModel()->selectedRows().size();
        fromTheStart();
        duplicates.push_back(timed([&] {
            page.selectOlderDuplicates();
            view->viewport()->repaint();
        }));
    }

    const double sort = median(sorts);
    std::printf("%d computers, medians of %d runs: sort by \"Last seen\" %.1f ms; select not seen for 90 days "
                "(%lld selected) %.1f ms, ratio %.2f; for %d days (%lld selected) %.1f ms, ratio %.2f; "
                "select older duplicates %.1f ms, ratio %.2f (goal: the stale selections about 1, the sort being "
                "part of them)\n",
                rows, runs, sort, static_cast<long long>(selectedAll), median(allStale), median(allStale) / sort,
                midYear, static_cast<long long>(selectedHalf), median(halfStale), median(halfStale) / sort,
                median(duplicates), median(duplicates) / sort);
    return 0;
}
