// Reading the Computers list and the software-found list over SQL Server's protocol: the console's
// data module, until every row is in memory, against a minimal ODBC reader (SQLExecDirect, every
// column bound as text, SQLFetch row by row), through the same FreeTDS driver, in the same run,
// from the TDS test server answering each query with 100,000 rows it encoded once, so that the
// server's own pace is not what is measured. Prints the CPU time of each read (medians, runs
// alternating) and their ratio; then runs each reader once under callgrind and prints the ratio of
// the instructions each executed to read the list, the console's on both its threads.
// Usage: bench_console_over_tds [runs] [--no-instructions]

#include "measure.h"

#include "odbc/odbc_support.h"
#include "store/catalogue.h"
#include "store/connection_string.h"
#include "store/ddmain.h"
#include "store/statements.h"
#include "testing/child_process.h"
#include "testing/tds_test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sql.h>
#include <sqlext.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace orv::bench;
using orv::console::Dataset;
using orv::console::Tdmmain;

namespace {

// Both readers' row counts are checked against this number, in the unmeasured first reads and in
// the --once mode, so a short read cannot pass for a fast one.
constexpr int kRows = 100000;
// The server's options and the console's connection string both take the password from here; the
// logon needs the two to agree.
constexpr char kPassword[] = "Orvalis-Test-1";

// Ties the catalogue source a query is built from to the Tdmmain member that holds the same list.
// The two must match, or the readers would be compared on different results. A pointer to member
// lets the table be constant, before any Tdmmain exists.
struct List {
    const char* name;
    QStringView source;
    Dataset* Tdmmain::*dataSet;
};

// The order counts: rules() gives the computer rows to entry 0 and the software rows to entry 1,
// and instructions() passes the index to the child process to choose the list.
const List kLists[] = {{"Computers", orv::console::catalogue::kComputerList, &Tdmmain::rstcomputers},
                       {"Software found", orv::console::catalogue::kSoftwareFound, &Tdmmain::rstGUI30software}};

// The same text labels the prepared answer in rules() and is what the minimal reader sends, so a
// change to a catalogue source reaches both.
QString queryOf(const List& list)
{
    return orv::console::StatementBuilder::of(orv::console::Dialect::SqlServer)
        .select(orv::console::catalogue::source(list.source));
}

// The rows an inventory of 100,000 computers gives, in the columns SQL Server gives the queries.
QJsonArray rules()
{
    const char* const systems[] = {"Windows 11 Pro",
                                   "Windows 10 Pro",
                                   "Windows 10 Enterprise",
                                   "Windows Server 2022 Standard",
                                   "Windows Server 2019 Datacenter",
                                   "NOT SCANNED"};
    const char* const domains[] = {"ACME", "ACME-LAB", "BRANCH01", "BRANCH02", "WORKGROUP"};
    QJsonArray computers;
    QJsonArray software;
    for (int i = 0; i < kRows; ++i) {
        // Picks one of the six systems; the last, index 5, is the one whose row gets Notscanned =
        // 1, so the two columns agree.
        const int system = i % 6;
        // The values follow from i alone, so every run reads the same data. For i = 100: PC000100,
        // "Desk 20, floor 2", systems[4], 0, "1 x 2400", "4096", day 17 at 04:40:01.700, and
        // domains[0]. The day is 1 + i % 28, so it stays valid in any month.
        computers.append(QJsonArray{QStringLiteral("PC%1").arg(i, 6, 10, QLatin1Char('0')),
                                    QStringLiteral("Desk %1, floor %2").arg(i % 40).arg(i % 7), systems[system],
                                    system == 5 ? 1 : 0, QStringLiteral("%1 x 2400").arg(1 << (i % 4)),
                                    QString::number(4096 << (i % 5)),
                                    QStringLiteral("2026-12-%1 %2:%3:%4.%5")
                                        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                        .arg(i % 24, 2, 10, QLatin1Char('0'))
                                        .arg(i % 60, 2, 10, QLatin1Char('0'))
                                        .arg((i / 60) % 60, 2, 10, QLatin1Char('0'))
                                        .arg((i * 7) % 1000, 3, 10, QLatin1Char('0')),
                                    domains[i % 5]});
        // Five consecutive rows share a product name and differ in the first part of the version:
        // rows 10 to 14 are all "Software product 2", from 0.10.10 to 4.1.14.
        software.append(QJsonArray{QStringLiteral("Software product %1").arg(i / 5),
                                   QStringLiteral("%1.%2.%3").arg(i % 5).arg(i % 13).arg(i % 101), 1 + i % 900});
    }
    const auto columns = [](std::initializer_list<std::pair<const char*, const char*>> described) {
        QJsonArray array;
        for (const auto& [name, type] : described)
            array.append(QJsonObject{{"name", name}, {"type", type}});
        return array;
    };
    // The columns are matched to the values by position, so their order here must be that of the
    // arrays appended above. The declared sizes also decide how large the minimal reader makes its
    // buffers.
    return {
        QJsonObject{{"text", queryOf(kLists[0])},
                    {"columns", columns({{"Computername", "varchar(300)"},
                                         {"thedescription", "varchar(500)"},
                                         {"OS", "varchar(500)"},
                                         {"Notscanned", "int"},
                                         {"Processor", "varchar(67)"},
                                         {"Memory", "varchar(33)"},
                                         {"Lastseen", "datetime"},
                                         {"Domain", "varchar(300)"}})},
                    {"rows", computers}},
        QJsonObject{{"text", queryOf(kLists[1])},
                    {"columns",
                     columns({{"softwareName", "varchar(850)"}, {"softwareVersion", "varchar(50)"}, {"Total", "int"}})},
                    {"rows", software}}};
}

// User plus system time of the whole process, so work a reader does on another thread is counted
// too.
double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto milliseconds = [](const timeval& time) { return time.tv_sec * 1000.0 + time.tv_usec / 1000.0; };
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

// The action must have finished its work on every thread when it returns; what still ran would be
// charged to the next measure.
double cpuOf(const std::function<void()>& action)
{
    const double start = cpuMilliseconds();
    action();
    return cpuMilliseconds() - start;
}

// The reference: what any ODBC program does to read a result, and nothing more.
class MinimalReader {
public:
    explicit MinimalReader(const std::string& connectionString)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment);
        // ODBC wants the version set on the environment before a connection is allocated from it.
        SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection);
        // SQLDriverConnect takes a pointer to non-const characters, hence the copy.
        std::string text = connectionString;
        require(SQL_SUCCEEDED(SQLDriverConnect(m_connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)),
                "the minimal reader's logon", orv::odbc::diagnostics(SQL_HANDLE_DBC, m_connection));
    }
    ~MinimalReader()
    {
        // The order is ODBC's: a connection is disconnected before it is freed, and the
        // environment can go only once it has no connection left.
        SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    }

    // Kept out of line so that the function has a symbol of its own: instructions() switches
    // callgrind's counting on by this name, and would count nothing if the body were merged into
    // its caller.
    [[gnu::noinline]] long readWithBoundColumns(const QString& query)
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement);
        std::string text = query.toStdString();
        require(SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)),
                "the minimal reader's query", orv::odbc::diagnostics(SQL_HANDLE_STMT, statement));
        SQLSMALLINT count = 0;
        SQLNumResultCols(statement, &count);
        // Both vectors get their final size before any binding, because the driver keeps the
        // addresses and writes to them at each fetch.
        std::vector<std::vector<char>> buffers(static_cast<std::size_t>(count));
        std::vector<SQLLEN> indicators(static_cast<std::size_t>(count));
        // ODBC numbers result columns from 1, hence i + 1 in the calls and i in the vectors.
        for (SQLUSMALLINT i = 0; i < SQLUSMALLINT(count); ++i) {
            SQLCHAR name[256];
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeCol(statement, SQLUSMALLINT(i + 1), name, sizeof name, &nameLength, &type, &size, &digits,
                           &nullable);
            // Four bytes a character, for the longest UTF-8 sequence, and one for the terminating
            // null: varchar(300) gets 1201 bytes. The minimum of 32 leaves room for numbers and
            // dates as text, and for a column reported with size 0.
            buffers[i].resize(std::max<SQLULEN>(size, 32) * 4 + 1);
            SQLBindCol(statement, SQLUSMALLINT(i + 1), SQL_C_CHAR, buffers[i].data(), SQLLEN(buffers[i].size()),
                       &indicators[i]);
        }
        long rows = 0;
        // An error ends the loop just as the end of the rows does; the callers notice it only by
        // comparing the count.
        while (SQL_SUCCEEDED(SQLFetch(statement)))
            ++rows;
        // Closes the cursor and drops the bindings while the buffers still exist, and leaves the
        // connection free for the next query.
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return rows;
    }

private:
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
};

// Holds one connection for each reader, both derived from the same connection string, so that they
// reach the same server with the same settings.
struct Session {
    explicit Session(const orv::testing::TdsTestServer& server)
        : oleDb(orv::console::BuildConnectionString(
            {QString::fromStdString(server.address()), QStringLiteral("orvalis"), QStringLiteral("sa"), false},
            QString::fromLatin1(kPassword))),
          module(QDir::tempPath()), reference(orv::odbc::openingOf(oleDb.toStdString()).connection.connectionString)
    {
        module.myconnection.setConnectionString(oleDb);
        module.myconnection.open();
    }

    long readByConsole(const List& list)
    {
        // The member access binds tighter than .*, so list.dataSet is taken first and then applied
        // to module.
        Dataset& dataSet = *(module.*list.dataSet);
        // The callgrind pattern in instructions() names this method; reading through another one
        // here means changing the pattern too.
        dataSet.refresh();
        return dataSet.rowCount();
    }

    // Must stay declared before reference, whose initializer reads it: members are initialized in
    // the order of declaration.
    QString oleDb;
    Tdmmain module;
    MinimalReader reference;
};

orv::testing::TdsTestServer startServer()
{
    orv::testing::TdsServerOptions options;
    options.password = kPassword;
    options.expectJson = QJsonDocument(rules()).toJson(QJsonDocument::Compact).toStdString();
    return orv::testing::TdsTestServer(options);
}

// The instructions the reader executed to read the list once, as callgrind counts them.
double instructions(const char* self, const char* reader, int list)
{
    // Deleted with its contents on return, so the output has to be read within this function.
    QTemporaryDir folder;
    const std::string out = folder.filePath(QStringLiteral("callgrind.out")).toStdString();
    // Counting starts switched off, which leaves out the child's startup, the encoding of the rows
    // and the logon.
    std::vector<std::string> arguments{"--tool=callgrind", "--collect-atstart=no", "--callgrind-out-file=" + out};
    if (std::strcmp(reader, "console") == 0) {
        // Callgrind flips counting on entering and on leaving a matching function. The two
        // patterns are for the two threads; nested on one thread, the inner call would switch
        // counting off.
        arguments.push_back("--toggle-collect=orv::console::Dataset::refresh*");
        arguments.push_back("--toggle-collect=orv::console::OdbcDatabase::readFlat*");
    } else {
        arguments.push_back("--toggle-collect=*MinimalReader::readWithBoundColumns*");
    }
    // Runs this same program again in its --once mode, which reads a single list with a single
    // reader.
    arguments.insert(arguments.end(), {self, "--once", reader, std::to_string(list)});
    const auto run = orv::testing::runProgram("/usr/bin/valgrind", arguments, {}, std::chrono::minutes(20));
    require(run, "callgrind");
    QFile file(QString::fromStdString(out));
    require(file.open(QIODevice::ReadOnly), "reading callgrind's output", out);
    double total = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The output can give the total under either label, so the largest value is kept. "totals:
        // 1234" gives 1234; a line with several counters would not convert and would give 0.
        if (line.startsWith("totals:") || line.startsWith("summary:"))
            total = std::max(total, line.mid(line.indexOf(':') + 1).trimmed().toDouble());
    }
    // Zero means that no pattern matched a function that ran, or that no total could be read.
    require(total > 0, "counting instructions", out);
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const orv::testing::TdsTestServer server = startServer();
    // Declared after the server, so that its connections are closed before the server is
    // destroyed. The --once mode uses this setup too, with a server of its own.
    Session session(server);

    if (argc == 4 && std::strcmp(argv[1], "--once") == 0) {
        const List& list = kLists[std::atoi(argv[3])];
        const long rows = std::strcmp(argv[2], "console") == 0 ? session.readByConsole(list)
                                                               : session.reference.readWithBoundColumns(queryOf(list));
        // The exit status carries a wrong row count back to the process that started this one.
        return rows == kRows ? 0 : 1;
    }

    // atoi gives 0 for text that is not a number, so such an argument, like zero or a negative
    // one, means 7 runs.
    const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 7;
    const bool countInstructions = !(argc > 2 && std::strcmp(argv[2], "--no-instructions") == 0);
    std::printf("Reading lists of %d rows over SQL Server's protocol (FreeTDS, TDS test server), %d runs each:\n",
                kRows, runs);
    for (int index = 0; index < int(std::size(kLists)); ++index) {
        const List& list = kLists[index];
        // The server encodes its answer at the first request.
        require(session.readByConsole(list) == kRows, list.name, "by the console");
        // Unmeasured, like the console's read before it; it also checks the row count, which the
        // timed reads below ignore.
        require(session.reference.readWithBoundColumns(queryOf(list)) == kRows, list.name, "by the minimal reader");
        std::vector<double> console;
        std::vector<double> reference;
        for (int i = 0; i < runs; ++i) {
            console.push_back(cpuOf([&] { session.readByConsole(list); }));
            reference.push_back(cpuOf([&] { session.reference.readWithBoundColumns(queryOf(list)); }));
        }
        std::printf("  %s: CPU per read, console median %.1f ms, minimal reader median %.1f ms; ratio %.2f (goal: at "
                    "most 1.20)\n",
                    list.name, median(console), median(reference), median(console) / median(reference));
        if (!countInstructions)
            continue;
        const double consoleInstructions = instructions(argv[0], "console", index);
        const double referenceInstructions = instructions(argv[0], "reference", index);
        std::printf("  %s: instructions per read, console %.3g, minimal reader %.3g; ratio %.2f (goal: at most "
                    "1.20)\n",
                    list.name, consoleInstructions, referenceInstructions, consoleInstructions / referenceInstructions);
    }
    return 0;
}
