/*
 * Keeps a test inventory in a SQLite file and, on request, in a SQL Server test server, and lets
 * tests change and read it apart from the program's own store. The constructor fills the file;
 * connectionString() tells the program how to reach the chosen engine and starts the server when
 * SQL Server is first asked for. From then on m_server directs execute(), scalar() and rows() to
 * the server instead of the file. Each of these opens a connection of its own and closes it before
 * returning, so nothing stays open between calls. rows() writes values in one common text form, so
 * that expectations can be shared between engines.
 */
#include "inventory.h"

#include "sqlite_schema.h"
#include "store/catalogue.h"
#include "store/connection_string.h"
#include "store/statements.h"

#ifdef ORV_TDS_WIRE
#include "odbc/odbc_support.h"
#include "testing/tds_test_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlext.h>
#endif

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

#ifdef Q_OS_WIN
#include "win/dynamic_library.h"

#include <QDir>
#endif

namespace orv::console::testing {
namespace {

// SQLite's ODBC driver opens the file itself. Under Wine that driver is the host's, reached
// through Wine's odbc32, and it needs the host's name for the file.
QString hostPath(const QString& path)
{
#ifdef Q_OS_WIN
    // Wine's kernel32 exports this function and Windows' own does not, so on Windows the lookup
    // gives null and the path is returned as it came.
    const win::DynamicLibrary kernel32(L"kernel32.dll");
    const auto toUnix = kernel32.function<char*(const wchar_t*)>("wine_get_unix_file_name");
    if (!toUnix)
        return path;
    char* const unixPath = toUnix(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()));
    if (!unixPath)
        return path;
    const QString result = QString::fromUtf8(unixPath);
    // The name was allocated on the process heap and belongs to the caller; it is freed after the
    // QString has copied it.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
#else
    return path;
#endif
}

#ifdef ORV_TDS_WIRE
// Given both to the server's options and to the connection string, which must agree for the login
// to succeed.
constexpr char kPassword[] = "Orvalis-Test-1";

// The test server's rule answering a list of the catalogue with these rows in these columns.
QJsonObject listRule(QStringView source, const QList<std::pair<const char*, const char*>>& columns, QJsonArray rows)
{
    QJsonArray described;
    for (const auto& [name, type] : columns)
        described.append(QJsonObject{{"name", name}, {"type", type}});
    // The text comes from the same StatementBuilder and catalogue source names as the program's
    // statements, not from a copy of the SQL written out here.
    return {{"text", StatementBuilder::of(Dialect::SqlServer).select(catalogue::source(source))},
            {"columns", described},
            {"rows", rows}};
}

// The composed queries and the view are not run by the test server: they answer with no rows,
// in the columns SQL Server gives them.
std::string composedQueryRules()
{
    using Columns = QList<std::pair<const char*, const char*>>;
    const std::pair<QStringView, Columns> answers[] = {
        {catalogue::kSoftwareFound,
         {{"softwareName", "varchar(850)"}, {"softwareVersion", "varchar(50)"}, {"Total", "int"}}},
        {catalogue::kOperatingSystemsFound, {{"Operating System", "varchar(850)"}, {"Total", "int"}}},
        {u"GUI30notapproved", {{"softwareName", "varchar(850)"}, {"Total", "int"}}},
    };
    // Starts with the computer list, empty as well, so the document holds four rules: this one and
    // the three above.
    QJsonArray rules{computerListRule({})};
    for (const auto& [source, columns] : answers)
        rules.append(listRule(source, columns, {}));
    return QJsonDocument(rules).toJson(QJsonDocument::Compact).toStdString();
}

// A connection of the test's own to the test server, through FreeTDS.
class ServerConnection {
public:
    explicit ServerConnection(const orv::testing::TdsTestServer& server)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment);
        // ODBC wants the version set on the environment before a connection is allocated from it.
        // The number itself travels in the pointer argument.
        SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection);
        // A copy that can be written to, because SQLDriverConnect takes its input as a non-const
        // pointer.
        std::string text = server.odbcConnectionString();
        m_open = SQL_SUCCEEDED(SQLDriverConnect(m_connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                                nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
        EXPECT_TRUE(m_open) << odbc::diagnostics(SQL_HANDLE_DBC, m_connection);
    }
    // ODBC handles go in the reverse order of their making: disconnect, free the connection, then
    // the environment it came from. A connection that failed to open skips the first step.
    ~ServerConnection()
    {
        if (m_open)
            SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    }
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    SQLHDBC handle() const { return m_connection; }

private:
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
    bool m_open = false;
};

// Tells serverRows() which columns to pass through a double, so that a decimal sent as 5.50 reads
// 5.5, as rows() gives it from SQLite. Dates and texts are not listed and keep the driver's
// wording.
bool isNumber(SQLLEN type)
{
    switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return true;
    default: return false;
    }
}
#endif

} // namespace

// The engines a test can be repeated over; SQL Server is among them where the build has the test
// server, and connectionString() fails the test for it elsewhere.
QList<Engine> engines()
{
#ifdef ORV_TDS_WIRE
    return {Engine::Embedded, Engine::Odbc, Engine::SqlServer};
#else
    return {Engine::Embedded, Engine::Odbc};
#endif
}

const char* engineName(Engine engine)
{
    switch (engine) {
    case Engine::Embedded: return "Embedded";
    case Engine::Odbc: return "Odbc";
    case Engine::SqlServer: return "SqlServer";
    }
    return "";
}

// Deletes where the server's type is complete. In a build without ORV_TDS_WIRE there is nothing to
// delete, since connectionString() then creates no server.
void Inventory::ServerDeleter::operator()([[maybe_unused]] orv::testing::TdsTestServer* server) const
{
#ifdef ORV_TDS_WIRE
    delete server;
#endif
}

// m_path is built from m_folder, so m_folder has to be declared before it in the class.
Inventory::Inventory(const char* statements) : m_path(m_folder.filePath(QStringLiteral("inventory.db")))
{
    // m_server is still empty here, so this goes to the SQLite file: the schema first, then the
    // rows that need its tables.
    execute((std::string(schema::sqliteScript()) + statements).c_str());
    // Kept without the schema, because the server loads a schema file of its own and needs just
    // the data from here.
    m_statements = statements;
}

QString Inventory::connectionString(Engine engine)
{
    if (engine == Engine::Embedded)
        return BuildConnectionString({QStringLiteral("(embedded)"), m_path, {}, true}, {});
    // The ODBC driver may run outside Wine, so it gets the host's name for the file; the embedded
    // engine above opens m_path as it is.
    if (engine == Engine::Odbc)
        return QStringLiteral("Driver=SQLite3;Database=") + hostPath(m_path);
#ifndef ORV_TDS_WIRE
    ADD_FAILURE() << "no test server for SQL Server in this build";
    return {};
#else
    // Started once and reused by later calls. The server begins with m_statements, so rows that
    // execute() added to the SQLite file earlier are not in it; a test for SQL Server asks for
    // this string before it changes data.
    if (!m_server) {
        const QString data = m_folder.filePath(QStringLiteral("data.sql"));
        QFile file(data);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(m_statements) == m_statements.size());
        // Closed before the server starts, so that the buffered statements are on disk when it
        // reads them.
        file.close();
        orv::testing::TdsServerOptions options;
        options.password = kPassword;
        options.schemaFile = ORV_SQLSERVER_SCHEMA;
        options.dataFile = data.toStdString();
        options.expectJson = composedQueryRules();
        m_server.reset(new orv::testing::TdsTestServer(options));
    }
    return BuildConnectionString(
        {QString::fromStdString(m_server->address()), QStringLiteral("orvalis"), QStringLiteral("sa"), false},
        QString::fromLatin1(kPassword));
#endif
}

void Inventory::execute(const char* statements) const
{
#ifdef ORV_TDS_WIRE
    if (m_server) {
        // An empty text is a valid call and has nothing to send.
        if (!*statements)
            return;
        const ServerConnection connection(*m_server);
        const auto failure =
            odbc::executeBatch(connection.handle(), QString::fromUtf8(statements).toStdU16String(), 30);
        EXPECT_FALSE(failure) << *failure;
        return;
    }
#endif
    sqlite3* database = nullptr;
    sqlite3_open(m_path.toUtf8().constData(), &database);
    char* message = nullptr;
    // Runs the statements in turn and stops at the first that fails. The message is set on failure
    // and stays null otherwise; sqlite3_free() accepts both.
    const int result = sqlite3_exec(database, statements, nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(database);
}

// Gives the first column of the first row as text. A query without rows gives an empty string on
// either engine.
QString Inventory::scalar(const char* query) const
{
    if (m_server) {
        const QStringList rows = serverRows(QString::fromUtf8(query));
        // serverRows() joins the columns with a bar, so a row "7|ALPHA" yields "7"; the wanted
        // value must not contain a bar itself.
        return rows.isEmpty() ? QString() : rows.first().section(u'|', 0, 0);
    }
    sqlite3* database = nullptr;
    sqlite3_open(m_path.toUtf8().constData(), &database);
    sqlite3_stmt* statement = nullptr;
    QString value;
    // A query that does not prepare leaves value empty without failing the test, unlike in rows().
    if (sqlite3_prepare_v2(database, query, -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    // Finalized before closing, since sqlite3_close() refuses a connection that still has a
    // statement. A null statement is accepted.
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return value;
}

// Gives one string a row, its values joined by bars, for easy comparison with a list of expected
// lines.
QStringList Inventory::rows(const QString& query) const
{
    if (m_server)
        return serverRows(query);
    sqlite3* database = nullptr;
    sqlite3_open(m_path.toUtf8().constData(), &database);
    sqlite3_stmt* statement = nullptr;
    QStringList rows;
    EXPECT_EQ(sqlite3_prepare_v2(database, query.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(database);
    // The statement is null when preparing failed; the failed expectation does not stop the
    // function, so the loop has to check.
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        QStringList values;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            // SQLite types each value rather than each column, so the form is chosen anew for
            // every cell.
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_NULL: values << QStringLiteral("-"); break;
            case SQLITE_INTEGER:
            // QString::number() keeps six significant digits of a double: 3.0 reads "3" and
            // 1234567 reads "1.23457e+06". Expected texts have to be written that way.
            case SQLITE_FLOAT: values << QString::number(sqlite3_column_double(statement, column)); break;
            default: values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
            }
        }
        rows << values.join(u'|');
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return rows;
}

QStringList Inventory::serverRows([[maybe_unused]] const QString& query) const
{
    QStringList rows;
#ifdef ORV_TDS_WIRE
    const ServerConnection connection(*m_server);
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &statement);
    // Declared after the connection and so destroyed before it, on the early return as well: the
    // statement is freed while its connection is still open.
    const std::unique_ptr<void, void (*)(SQLHSTMT)> owned(
        statement, [](SQLHSTMT handle) { SQLFreeHandle(SQL_HANDLE_STMT, handle); });
    auto text = query.toStdU16String();
    // The length is passed in UTF-16 units, so the call does not look for a terminator.
    if (!SQL_SUCCEEDED(SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size())))) {
        ADD_FAILURE() << odbc::diagnostics(SQL_HANDLE_STMT, statement);
        return rows;
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement, &columns);
    // SQL_NO_DATA does not count as success, which ends the loop after the last row.
    while (SQL_SUCCEEDED(SQLFetch(statement))) {
        QStringList values;
        // ODBC counts result columns from 1.
        for (SQLUSMALLINT column = 1; column <= columns; ++column) {
            SQLLEN type = 0;
            SQLColAttributeW(statement, column, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
            SQLWCHAR buffer[4096] = {};
            SQLLEN length = 0;
            SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &length);
            const QString value =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), qsizetype(length / sizeof *buffer));
            if (length == SQL_NULL_DATA)
                values << QStringLiteral("-");
            else
                values << (isNumber(type) ? QString::number(value.toDouble()) : value);
        }
        rows << values.join(u'|');
    }
#endif
    return rows;
}

#ifdef ORV_TDS_WIRE
// Makes one row for each name, so a test can decide which computers the list shows. The values
// stand in the order of the columns below: only the name varies, Notscanned is 1, Domain is
// "ALPHA", the description is empty and the rest are null. A column added to one list needs its
// place in the other.
QJsonObject computerListRule(const QStringList& computers)
{
    QJsonArray rows;
    for (const QString& name : computers)
        rows.append(QJsonArray{name, "", QJsonValue(), 1, QJsonValue(), QJsonValue(), QJsonValue(), "ALPHA"});
    return listRule(catalogue::kComputerList,
                    {{"Computername", "varchar(300)"},
                     {"thedescription", "varchar(500)"},
                     {"OS", "varchar(500)"},
                     {"Notscanned", "int"},
                     {"Processor", "varchar(67)"},
                     {"Memory", "varchar(33)"},
                     {"Lastseen", "datetime"},
                     {"Domain", "varchar(300)"}},
                    rows);
}
#endif

} // namespace orv::console::testing
