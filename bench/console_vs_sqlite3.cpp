// Reading a whole list through the console's data module, until every row is in memory, against
// the sqlite3 CLI running the same SQLite query with its output going to /dev/null. Lists: the
// Computers page's query on 100,000 computers, and the software found over 1,000,000 software
// rows. Runs alternate so that machine noise hits both alike; medians are compared.
// Usage: bench_console_vs_sqlite3 [runs] [database]  (the database is generated when absent)

#include "measure.h"
#include "store/catalogue.h"
#include "store/ddmain.h"
#include "testing/child_process.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orv::bench;

namespace {

double consoleRun(orv::console::Dataset& dataSet)
{
    const auto start = std::chrono::steady_clock::now();
    dataSet.open();
    const Milliseconds elapsed = std::chrono::steady_clock::now() - start;
    dataSet.close();
    return elapsed.count();
}

double cliRun(const QString& database, const QString& query)
{
    const auto run = orv::testing::runProgram(
        "/usr/bin/sqlite3", {database.toStdString(), "-cmd", ".output /dev/null", query.toStdString()}, {},
        std::chrono::minutes(5));
    require(run, "sqlite3");
    return Milliseconds(run.elapsed).count();
}

void compare(const char* list, orv::console::Dataset& dataSet, const QString& database, int runs)
{
    std::vector<double> console;
    std::vector<double> cli;
    for (int i = 0; i < runs; ++i) {
        console.push_back(consoleRun(dataSet));
        cli.push_back(cliRun(database, dataSet.source().sqliteText));
    }
    dataSet.open();
    const int rows = dataSet.rowCount();
    dataSet.close();
    std::printf("%s (%d rows): console median %.1f ms, sqlite3 median %.1f ms over %d runs each; "
                "ratio console/sqlite3: %.2f (goal: at most 1.50)\n",
                list, rows, median(console), median(cli), runs, median(console) / median(cli));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir folder;
    const QString database = argc > 2 ? QString::fromLocal8Bit(argv[2]) : folder.filePath(QStringLiteral("bench.db"));
    if (!QFileInfo::exists(database)) {
        std::printf("generating %s ...\n", qPrintable(database));
        require(orv::testing::runProgram(ORVDEMO_PATH,
                                         {database.toStdString(), "--computers", "100000", "--software-rows", "1000000"},
                                         {}, std::chrono::minutes(10)),
                "orvdemo");
    }

    orv::console::Tdmmain dmmain(QFileInfo(database).absolutePath());
    dmmain.myconnection.setConnectionString(QStringLiteral("Data Source=(embedded);Initial Catalog=") + database);
    dmmain.myconnection.open();
    compare("Computers", *dmmain.rstcomputers, database, runs);
    compare("Software found", *dmmain.rstGUI30software, database, runs);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("console peak memory: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
