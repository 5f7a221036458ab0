// Deleting 10,000 selected computers through the Computers page, from the click to the list read
// again, against the sqlite3 CLI running the same 10,000 DELETE statements on a copy of the same
// inventory. Also the longest wait between two repaints of the page's log, which tells whether
// the window stays alive during a long run. Qt's offscreen platform, embedded engine; runs
// alternate so that machine noise hits both alike; medians are compared.
// Usage: bench_delete_computers [runs] [database]  (the database is generated when absent)

#include "computers_page.h"
#include "grid/datagrid.h"
#include "grid/gridmodel.h"
#include "measure.h"
#include "testing/child_process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace orv::bench;

namespace {

constexpr int kComputers = 10000;

// Times between the log's paints, from the click on.
class PaintGaps : public QObject {
public:
    explicit PaintGaps(QWidget& watched) { watched.installEventFilter(this); }

    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
    }
    double longest() const { return m_longest; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_clock.isValid()) {
            const double now = double(m_clock.nsecsElapsed()) / 1e6;
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        }
        return QObject::eventFilter(object, event);
    }

private:
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
};

struct PageRun {
    double milliseconds;
    double longestGap;
    QStringList names; // in the order the page deleted them
};

PageRun pageRun(const QString& database)
{
    ShownComputers shown(database, true);
    orv::console::ComputersPage& page = shown.page;
    page.gdrcomp->view()->selectAll();
    QApplication::processEvents();
    PaintGaps gaps(*page.memocomputers->viewport());

    gaps.start();
    const auto start = std::chrono::steady_clock::now();
    page.btndeletecomputersClick();
    const Milliseconds elapsed = std::chrono::steady_clock::now() - start;

    require(shown.dmmain->rstcomputers->rowCount() == 0, "deleting every computer through the page");
    PageRun run{elapsed.count(), gaps.longest(), {}};
    for (const QString& line : page.memocomputers->toPlainText().split(u'\n'))
        run.names << line.section(QStringLiteral(": Deleting computer : "), 1);
    require(run.names.size() == kComputers, "logging every deletion");
    return run;
}

// The page's statements as text, one per computer, in the order the page ran them.
QString writeScript(const QString& path, const QStringList& names)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly), "writing the script");
    for (const QString& name : names) {
        QString quoted = name;
        file.write("DELETE FROM tblComputers WHERE Computername = '"
                   + quoted.replace(QStringLiteral("'"), QStringLiteral("''")).toUtf8() + "';\n");
    }
    return path;
}

QString copyOf(const QString& database, const QString& copy)
{
    QFile::remove(copy);
    require(QFile::copy(database, copy), "copying the inventory");
    return copy;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir folder;
    const QString database = argc > 2 ? QString::fromLocal8Bit(argv[2]) : folder.filePath(QStringLiteral("bench.db"));
    if (!QFileInfo::exists(database)) {
        std::printf("generating %s ...\n", qPrintable(database));
        const auto run =
            orv::testing::runProgram(ORVDEMO_PATH, {database.toStdString(), "--computers", std::to_string(kComputers)},
                                     {}, std::chrono::minutes(10));
        require(run, "orvdemo");
    }

    std::vector<double> page, cli, gaps;
    QString script;
    for (int i = 0; i < runs; ++i) {
        const PageRun run = pageRun(copyOf(database, folder.filePath(QStringLiteral("page.db"))));
        page.push_back(run.milliseconds);
        gaps.push_back(run.longestGap);
        if (script.isEmpty())
            script = writeScript(folder.filePath(QStringLiteral("deletes.sql")), run.names);
        const QString cliCopy = copyOf(database, folder.filePath(QStringLiteral("cli.db")));
        cli.push_back(sqlite3Reading(cliCopy.toStdString(), script.toStdString()));
        std::printf("run %d: page %.0f ms, sqlite3 %.0f ms\n", i + 1, page.back(), cli.back());
        std::fflush(stdout);
    }
    std::printf("delete %d computers: page median %.0f ms, sqlite3 median %.0f ms over %d runs each; "
                "ratio page/sqlite3: %.2f (goal: at most 1.30)\n",
                kComputers, median(page), median(cli), runs, median(page) / median(cli));
    std::printf("longest wait between two repaints of the log: median %.1f ms, worst %.1f ms\n", median(gaps),
                *std::ranges::max_element(gaps));
    return 0;
}
