// The "Database scripts" page, shown (Qt's offscreen platform), running a script of small INSERT
// batches, each cut by a GO line, on the embedded engine, against the sqlite3 CLI reading the
// same statements. Both run every statement in its own transaction, on a fresh copy of the same
// empty inventory. Runs alternate so that machine noise hits both alike; medians are compared.
// Usage: bench_script_runner [runs] [batches] [folder]  (the folder defaults to /dev/shm, where
// the disk's flushes do not drown the difference being measured)

#include "measure.h"
#include "pages/scriptrunner.h"
#include "sqlite_schema.h"
#include "store/ddmain.h"
#include "testing/child_process.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orv::bench;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), "writing a file");
}

QString freshCopy(const QString& empty, const QDir& folder, const char* name)
{
    const QString copy = folder.filePath(QString::fromLatin1(name));
    QFile::remove(copy);
    require(QFile::copy(empty, copy), "copying the empty inventory");
    return copy;
}

double consoleRun(const QString& database, const QString& script)
{
    orv::console::Tdmmain dmmain(QFileInfo(database).absolutePath());
    dmmain.myconnection.setConnectionString(QStringLiteral("Data Source=(embedded);Initial Catalog=") + database);
    dmmain.myconnection.open();
    orv::console::ScriptRunner page(
        dmmain.sqlscript, [](QWidget*, const QString&, orv::console::DefaultAnswer) { return true; },
        [](QFileDialog&) { return QString(); });
    page.txtscript->setPlainText(script);
    // Shown, as the window repaints its progress during the run.
    page.resize(1280, 800);
    page.show();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    page.JvXPButton2Click();
    const Milliseconds elapsed = std::chrono::steady_clock::now() - start;
    require(page.txtscriptoutput->document()->lastBlock().text() == u"Command completed successfully",
            "the console's run");
    return elapsed.count();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int batches = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    QTemporaryDir temporary(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench-XXXXXX")
                            : QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/bench-XXXXXX")
                                                        : QDir::tempPath() + QStringLiteral("/bench-XXXXXX"));
    require(temporary.isValid(), "making the folder");
    const QDir folder(temporary.path());

    const QString schema = folder.filePath(QStringLiteral("schema.sql"));
    writeFile(schema, QByteArray(orv::schema::sqliteScript().data(), qsizetype(orv::schema::sqliteScript().size())));
    const QString empty = folder.filePath(QStringLiteral("empty.db"));
    sqlite3Reading(empty.toStdString(), schema.toStdString());

    QString script;
    QByteArray statements;
    for (int i = 0; i < batches; ++i) {
        const QByteArray insert =
            "INSERT INTO tblComputers (Computername, Domain) VALUES ('PC" + QByteArray::number(i) + "', 'BENCH');\n";
        statements += insert;
        script += QString::fromLatin1(insert) + QStringLiteral("GO\n");
    }
    const QString cliScript = folder.filePath(QStringLiteral("inserts.sql"));
    writeFile(cliScript, statements);

    std::vector<double> console;
    std::vector<double> cli;
    for (int i = 0; i < runs; ++i) {
        console.push_back(consoleRun(freshCopy(empty, folder, "console.db"), script));
        cli.push_back(sqlite3Reading(freshCopy(empty, folder, "cli.db").toStdString(), cliScript.toStdString()));
    }
    std::printf("Script of %d INSERT batches: console median %.1f ms, sqlite3 median %.1f ms over %d runs each; "
                "ratio console/sqlite3: %.2f (goal: at most 1.20)\n",
                batches, median(console), median(cli), runs, median(console) / median(cli));
    return 0;
}
