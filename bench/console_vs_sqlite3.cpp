// Reading a whole list through the console's data module, until every row is in memory, against
// the sqlite3 CLI running the same SQLite query with its output going to /dev/null; the time
// from a logged-on main window to its Computers page painted with the list read, against the same
// CLI run; and the time from a click on the tab of a page that picks items from the inventory
// (Licenses, Allowed software) to its grids painted, against the CLI running the queries of the
// lists it reads. Inventories of 10,000, 100,000 or 1,000,000 computers: the demo generator's
// (with ten software rows a computer, at most 1,000,000) and one of another shape, in which nearly
// every text of the Computers list is distinct, both kept between runs (see inventories.h). Runs
// alternate so that machine noise hits both alike; medians are compared.
// Usage: bench_console_vs_sqlite3 [runs] [computers]  (100,000 unless given)

#include "inventories.h"
#include "measure.h"

#include "app/fmmain.h"
#include "base/sheet.h"
#include "grid/datagrid.h"
#include "pages/computers.h"
#include "pages/scriptrunner.h"
#include "store/catalogue.h"
#include "store/ddmain.h"
#include "store/statements.h"
#include "testing/child_process.h"

#include <QApplication>
#include <QFileInfo>
#include <QTabWidget>
#include <QTableView>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace orv::bench;
using orv::console::Dataset;
using orv::console::Sheet;
using orv::console::Tdmmain;

namespace {

double timed(const std::function<void()>& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return Milliseconds(std::chrono::steady_clock::now() - start).count();
}

void failOnMessage(QWidget*, const QString& text)
{
    require(false, "the main window", text.toStdString());
}

double cliRun(const QString& database, const QString& query)
{
    const auto run = orv::testing::runProgram(
        "/usr/bin/sqlite3", {database.toStdString(), "-cmd", ".output /dev/null", query.toStdString()}, {},
        std::chrono::minutes(5));
    require(run, "sqlite3");
    return Milliseconds(run.elapsed).count();
}

void report(const char* what, int rows, const std::vector<double>& console, const std::vector<double>& cli, double goal)
{
    std::printf("  %s (%d rows): console median %.1f ms, sqlite3 median %.1f ms over %zu runs each; "
                "ratio console/sqlite3: %.2f (goal: at most %.2f)\n",
                what, rows, median(console), median(cli), console.size(), median(console) / median(cli), goal);
}

void compareRead(const char* list, Dataset& dataSet, const QString& database, int runs)
{
    std::vector<double> console;
    std::vector<double> cli;
    for (int i = 0; i < runs; ++i) {
        console.push_back(timed([&] { dataSet.open(); }));
        dataSet.close();
        cli.push_back(cliRun(database, dataSet.source().sqliteText));
    }
    dataSet.open();
    const int rows = dataSet.rowCount();
    dataSet.close();
    report(list, rows, console, cli, 1.2);
}

// The window's events handled until every list it reads in blocks is whole, as a person waits.
void waitUntilWhole(Tdmmain& dmmain)
{
    for (;;) {
        QApplication::processEvents();
        const QList<Dataset*> datasets = dmmain.datasets();
        if (std::all_of(datasets.begin(), datasets.end(), [](const Dataset* dataSet) { return dataSet->isWhole(); }))
            return;
    }
}

void closeAll(Tdmmain& dmmain)
{
    for (Dataset* dataSet : dmmain.datasets())
        dataSet->close();
}

// From a window created over an open connection, as the login leaves it, to the Computers page
// shown and painted with its list read.
void compareMainWindow(Tdmmain& dmmain, const QString& database, int runs)
{
    std::vector<double> console;
    std::vector<double> cli;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        // Closed after the measure, as a person looks at the page long after it showed.
        std::optional<orv::console::Tfrmmain> window;
        console.push_back(timed([&] {
            window.emplace(dmmain, failOnMessage);
            window->resize(1280, 800);
            window->show();
            waitUntilWhole(dmmain);
            window->computersPage->gdrcomp->view()->viewport()->repaint();
        }));
        rows = dmmain.rstcomputers->rowCount();
        window.reset();
        closeAll(dmmain);
        cli.push_back(cliRun(database, dmmain.rstcomputers->source().sqliteText));
    }
    report("Main window to Computers painted", rows, console, cli, 1.2);
}

// A sheet of a main window's page, and the lists it reads when first displayed.
struct PageSheet {
    const char* what;
    const char* page;
    const char* sheet;
    QList<Dataset*> lists;
};

// From a click on the page's tab, the sheet being the page's current one and its lists not read,
// to the sheet's grids painted; the CLI runs the queries of the same lists in one process.
void comparePage(Tdmmain& dmmain, const PageSheet& shown, const QString& database, int runs)
{
    orv::console::Tfrmmain window(dmmain, failOnMessage);
    window.resize(1280, 800);
    window.mainpage->setCurrentWidget(window.scriptRunner); // a page that reads no list
    window.show();
    QApplication::processEvents();
    auto* page = window.findChild<Sheet*>(QString::fromLatin1(shown.page));
    auto* sheet = window.findChild<Sheet*>(QString::fromLatin1(shown.sheet));
    require(page && sheet, "finding the page", shown.sheet);
    page->sheets()->setCurrentWidget(sheet); // while the page is hidden, which displays nothing
    QStringList queries;
    for (const Dataset* list : shown.lists)
        queries << orv::console::StatementBuilder::of(orv::console::Dialect::Sqlite).select(list->source());
    std::vector<double> console;
    std::vector<double> cli;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        window.mainpage->setCurrentWidget(window.scriptRunner);
        closeAll(dmmain);
        QApplication::processEvents();
        console.push_back(timed([&] {
            window.mainpage->setCurrentWidget(page);
            waitUntilWhole(dmmain);
            for (auto* grid : sheet->findChildren<orv::console::DataGrid*>())
                grid->view()->viewport()->repaint();
        }));
        rows = 0;
        for (const Dataset* list : shown.lists)
            rows += list->rowCount();
        cli.push_back(cliRun(database, queries.join(u';')));
    }
    closeAll(dmmain);
    report(shown.what, rows, console, cli, 1.2);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int computers = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    const QString demo = QString::fromStdString(keptDemoInventory(computers, std::min(10 * computers, 1000000)));
    const QString distinct = QString::fromStdString(keptDistinctInventory(computers));

    for (const QString& database : {demo, distinct}) {
        std::printf("%s:\n", qPrintable(QFileInfo(database).fileName()));
        Tdmmain dmmain(QFileInfo(database).absolutePath());
        dmmain.myconnection.setConnectionString(QStringLiteral("Data Source=(embedded);Initial Catalog=") + database);
        dmmain.myconnection.open();
        compareRead("Computers", *dmmain.rstcomputers, database, runs);
        if (database == demo)
            compareRead("Software found", *dmmain.rstGUI30software, database, runs);
        compareMainWindow(dmmain, database, runs);
        if (database == demo) {
            const PageSheet sheets[] = {
                {"Licenses, software, to painted",
                 "tblicenses",
                 "pgsoftwarelicenses",
                 {dmmain.rstGUI30software, dmmain.rstlicense}},
                {"Licenses, operating systems, to painted",
                 "tblicenses",
                 "pgoslicenses",
                 {dmmain.rstgui30OS, dmmain.rstoslicenses}},
                {"Allowed software to painted",
                 "tbconfiguration",
                 "pgallowedsoftware",
                 {dmmain.rstnotapproved, dmmain.Rstapprovedsoftware}},
            };
            for (const auto& sheet : sheets)
                comparePage(dmmain, sheet, database, runs);
        }
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("console peak memory: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
