#include "store/connection.h"

#include "database/connection_string.h"
#include "odbc/odbc_support.h"
#include "store/failure.h"
#include "store/odbc_statement.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

namespace orv::console {
namespace {

std::atomic_int nextConnectionNumber{0};

template <typename Handle>
Handle handleIn(const QVariant& variant)
{
    return variant.isValid() ? *static_cast<const Handle*>(variant.constData()) : nullptr;
}

// SQLite's ODBC driver stands in for SQL Server's in tests; it is told apart by what it says it is.
Dialect odbcDialect(const QSqlDatabase& database)
{
    // The wide function by name: with UNICODE defined, as on Windows, SQLGetInfo means it anyway.
    const auto connection = handleIn<SQLHANDLE>(database.driver()->handle());
    SQLWCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (connection && SQL_SUCCEEDED(SQLGetInfoW(connection, SQL_DBMS_NAME, name, sizeof name - sizeof *name, &length))
        && QString::fromUtf16(reinterpret_cast<const char16_t*>(name)).contains(u"SQLite"))
        return Dialect::Sqlite;
    return Dialect::SqlServer;
}

// Interrupts the SQLite statements of one connection once the deadline passes.
class SqliteDeadline {
public:
    SqliteDeadline(sqlite3* database, int seconds)
        : m_database(database), m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(seconds))
    {
        if (m_database && seconds > 0)
            sqlite3_progress_handler(m_database, 1000, &SqliteDeadline::check, this);
    }
    ~SqliteDeadline()
    {
        if (m_database)
            sqlite3_progress_handler(m_database, 0, nullptr, nullptr);
    }
    SqliteDeadline(const SqliteDeadline&) = delete;
    SqliteDeadline& operator=(const SqliteDeadline&) = delete;

    bool passed() const { return m_passed; }

private:
    static int check(void* self)
    {
        auto* deadline = static_cast<SqliteDeadline*>(self);
        deadline->m_passed = std::chrono::steady_clock::now() >= deadline->m_deadline;
        return deadline->m_passed ? 1 : 0;
    }

    sqlite3* m_database;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_passed = false;
};

// The database's default collation decides the code page of its single-byte columns.
constexpr char16_t kCodePageQuery[] = u"SELECT CAST(COLLATIONPROPERTY(CAST(DATABASEPROPERTYEX(DB_NAME(), 'Collation')"
                                      u" AS nvarchar(128)), 'CodePage') AS int)";

QString timeLimitMessage(int seconds)
{
    return QStringLiteral("The command did not finish within %1 seconds and was stopped.").arg(seconds);
}

} // namespace

QString errorText(const QSqlError& error)
{
    return oneLine(error.databaseText().isEmpty() ? error.driverText() : error.databaseText());
}

// A failure often comes as several records (SQL Server's error, then "The statement has been
// terminated."); a log or an output line holds them all.
QString oneLine(QString text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    return text.replace(lineBreaks, QStringLiteral(" ")).trimmed();
}

Connection::Connection(QString baseFolder, QObject* parent)
    : QObject(parent), m_baseFolder(std::move(baseFolder)),
      m_name(QStringLiteral("orvconsole-%1").arg(nextConnectionNumber++))
{}

Connection::~Connection()
{
    close();
}

void Connection::open()
{
    close();
    const auto oleDb = m_connectionString.toStdString();
    const auto pairs = database::parseOleDbConnectionString(oleDb);
    if (!pairs)
        throw Failure(QStringLiteral("The connection string cannot be read."));
    QString server;
    QString catalog;
    for (const auto& pair : *pairs) {
        const auto keyword = QString::fromStdString(pair.keyword);
        if (keyword.compare(u"Data Source", Qt::CaseInsensitive) == 0)
            server = QString::fromStdString(pair.value);
        else if (keyword.compare(u"Initial Catalog", Qt::CaseInsensitive) == 0)
            catalog = QString::fromStdString(pair.value);
    }
    if (server.compare(u"(embedded)", Qt::CaseInsensitive) == 0)
        return openEmbedded(catalog);

    const auto [odbc, failure, message] = odbc::openingOf(oleDb);
    if (failure == odbc::OdbcOpening::Failure::Unusable)
        throw Failure(QStringLiteral("The connection string names no SQL Server provider."));
    if (failure == odbc::OdbcOpening::Failure::NoSqlServerDriver)
        throw Failure(QStringLiteral("No ODBC driver for SQL Server is installed."));
    if (failure == odbc::OdbcOpening::Failure::UnreadableValue)
        throw Failure(QString::fromStdString(message));
    openOdbc(QString::fromStdString(odbc.connectionString), odbc.loginTimeoutSeconds.value_or(0));
}

void Connection::openEmbedded(const QString& path)
{
    const QFileInfo file(QDir(m_baseFolder), path);
    const QString shown = QDir::toNativeSeparators(file.absoluteFilePath());
    if (path.isEmpty())
        throw Failure(
            QStringLiteral("No database file is given: type the path of the inventory's file as the database."));
    if (file.isDir())
        throw Failure(QStringLiteral("%1 is a folder, not a database file.").arg(shown));
    // Opening would create an empty database in its place, which is never what was meant.
    if (!file.isFile())
        throw Failure(QStringLiteral("The database file %1 does not exist.").arg(shown));
    openWith(QStringLiteral("QSQLITE"), file.absoluteFilePath(), QString());
    m_dialect = Dialect::Sqlite;
    // SQLite opens any file and takes an empty one for an empty database: only its tables tell an
    // inventory, and without this check every page would show the engine's complaint instead.
    QSqlQuery schema(database());
    if (schema.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'TsysConfig'"
                                   " COLLATE NOCASE"))
        && schema.next())
        return;
    schema = QSqlQuery(); // lets go of the connection, which is removed next
    close();
    throw Failure(QStringLiteral("The file %1 is not an inventory database.")
                      .arg(QDir::toNativeSeparators(file.absoluteFilePath())));
}

void Connection::openOdbc(const QString& odbcConnectionString, int loginTimeoutSeconds)
{
    openWith(QStringLiteral("QODBC"), odbcConnectionString,
             loginTimeoutSeconds > 0 ? QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginTimeoutSeconds)
                                     : QString());
    m_dialect = odbcDialect(database());
    m_codePage = m_dialect == Dialect::SqlServer ? readCodePage() : 0;
}

// 0 when the server does not say: texts then reach the driver, which refuses what it cannot convert.
unsigned Connection::readCodePage() const
{
    OdbcStatement statement(handleIn<SQLHANDLE>(database().driver()->handle()));
    try {
        statement.execute({QString::fromUtf16(kCodePageQuery), {}, {}}, m_readTimeout);
        const auto codePage = unsigned(std::max(0LL, statement.firstValue().toLongLong()));
        statement.discardResults();
        return codePage;
    } catch (const Failure&) {
        return 0;
    }
}

void Connection::openWith(const QString& driver, const QString& databaseName, const QString& options)
{
    bool opened = false;
    QString failure;
    {
        auto database = QSqlDatabase::addDatabase(driver, m_name);
        database.setDatabaseName(databaseName);
        database.setConnectOptions(options);
        // Money and other decimals stay exact instead of passing through double.
        database.setNumericalPrecisionPolicy(QSql::HighPrecision);
        opened = database.open();
        if (!opened)
            failure = errorText(database.lastError());
    }
    if (opened)
        return;
    QSqlDatabase::removeDatabase(m_name);
    throw Failure(failure);
}

void Connection::close()
{
    m_codePage = 0;
    if (!QSqlDatabase::contains(m_name))
        return;
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void Connection::execute(QSqlQuery& query, int timeoutSeconds) const
{
    const auto database = this->database();
    const bool embedded = database.driverName() == u"QSQLITE";
    if (!embedded && timeoutSeconds > 0) {
        if (const auto statement = handleIn<SQLHANDLE>(query.result()->handle()))
            SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)), 0);
    }
    SqliteDeadline deadline(embedded ? handleIn<sqlite3*>(database.driver()->handle()) : nullptr, timeoutSeconds);
    if (query.exec())
        return;
    if (deadline.passed())
        throw Failure(timeLimitMessage(timeoutSeconds));
    throw Failure(errorText(query.lastError()));
}

TextStorage Connection::textStorage(const QSqlField& field) const
{
    // SQLite keeps every character; through ODBC the column's SQL type tells.
    if (database().driverName() != u"QODBC")
        return TextStorage::Unicode;
    switch (field.typeID()) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR: return TextStorage::CodePage;
    default: return TextStorage::Unicode;
    }
}

qint64 Connection::write(const Statement& statement, int timeoutSeconds, QVariant* identity) const
{
    const auto database = this->database();
    const QString readBack = StatementBuilder::of(m_dialect).identityReadBack();
    if (database.driverName() == u"QSQLITE") {
        QSqlQuery query(database);
        if (!query.prepare(statement.text))
            throw Failure(errorText(query.lastError()));
        for (const auto& value : statement.values)
            query.addBindValue(value);
        execute(query, timeoutSeconds);
        const qint64 rows = query.numRowsAffected();
        if (identity) {
            query.finish();
            if (!query.exec(readBack))
                throw Failure(errorText(query.lastError()));
            *identity = query.next() ? query.value(0) : QVariant();
        }
        return rows;
    }

    const auto connection = handleIn<SQLHANDLE>(database.driver()->handle());
    OdbcStatement odbc(connection);
    const qint64 rows = odbc.execute(statement, timeoutSeconds);
    if (identity) {
        // FreeTDS may pass over the insert's count and stand on the identity's result at once.
        if (odbc.hasColumns() || odbc.nextResult()) {
            *identity = odbc.firstValue();
            odbc.discardResults();
        } else if (!readBack.isEmpty()) {
            OdbcStatement query(connection);
            query.execute({readBack, {}, {}}, timeoutSeconds);
            *identity = query.firstValue();
            query.discardResults();
        }
    }
    return rows;
}

bool Connection::inTransaction() const
{
    const auto database = this->database();
    if (database.driverName() == u"QSQLITE")
        return sqlite3_get_autocommit(handleIn<sqlite3*>(database.driver()->handle())) == 0;
    if (m_dialect == Dialect::SqlServer) {
        QSqlQuery query(database);
        query.setForwardOnly(true);
        if (!query.prepare(QStringLiteral("SELECT @@TRANCOUNT")))
            throw Failure(errorText(query.lastError()));
        execute(query, m_readTimeout);
        return query.next() && query.value(0).toInt() > 0;
    }
    // SQLite behind its ODBC driver, in tests: only a second BEGIN's refusal tells.
    try {
        executeBatch(QStringLiteral("BEGIN"), m_readTimeout);
    } catch (const Failure& failure) {
        if (failure.message().contains(u"within a transaction"))
            return true;
        throw;
    }
    executeBatch(QStringLiteral("COMMIT"), m_readTimeout);
    return false;
}

void Connection::endTransaction(bool commit) const
{
    // SQL Server commits one level of nested transactions at a time; a rollback ends them all.
    while (inTransaction()) {
        executeBatch(commit ? QStringLiteral("COMMIT TRANSACTION") : QStringLiteral("ROLLBACK TRANSACTION"),
                     m_commandTimeout);
        if (!commit)
            return;
    }
}

FlatRows Connection::readAll(const QString& text, QStringList& columnNames) const
{
    const auto database = this->database();
    if (database.driverName() != u"QSQLITE") {
        QSqlQuery query(database);
        query.setForwardOnly(true);
        if (!query.prepare(text))
            throw Failure(errorText(query.lastError()));
        execute(query, m_readTimeout);
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            columnNames << record.fieldName(i);
        FlatRows::Builder rows(record.count());
        while (query.next()) {
            for (int i = 0; i < record.count(); ++i)
                rows.append(query.value(i));
        }
        if (query.lastError().isValid())
            throw Failure(errorText(query.lastError()));
        return rows.finish();
    }

    auto* const handle = handleIn<sqlite3*>(database.driver()->handle());
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &prepared, nullptr) != SQLITE_OK)
        throw Failure(QString::fromUtf8(sqlite3_errmsg(handle)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared, &sqlite3_finalize);
    const int count = sqlite3_column_count(prepared);
    for (int i = 0; i < count; ++i)
        columnNames << QString::fromUtf8(sqlite3_column_name(prepared, i));
    FlatRows::Builder rows(count);
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(prepared)) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) {
            switch (sqlite3_column_type(prepared, i)) {
            case SQLITE_NULL: rows.appendNull(); break;
            case SQLITE_INTEGER: rows.appendInteger(sqlite3_column_int64(prepared, i)); break;
            case SQLITE_FLOAT: rows.append(sqlite3_column_double(prepared, i)); break;
            case SQLITE_BLOB:
                rows.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(prepared, i)),
                                       sqlite3_column_bytes(prepared, i)));
                break;
            default:
                rows.appendUtf8(reinterpret_cast<const char*>(sqlite3_column_text(prepared, i)),
                                sqlite3_column_bytes(prepared, i));
            }
        }
    }
    if (status != SQLITE_DONE)
        throw Failure(QString::fromUtf8(sqlite3_errmsg(handle)));
    return rows.finish();
}

void Connection::executeBatch(const QString& batch, int timeoutSeconds) const
{
    // A script runs its batches one after another as fast as they go: the connection is looked
    // up once for each.
    const auto database = this->database();
    if (!database.isOpen())
        throw Failure(QStringLiteral("The database connection is not open."));
    if (database.driverName() == u"QSQLITE") {
        // sqlite3_exec runs every statement of the batch, where a query would run the first only.
        auto* const handle = handleIn<sqlite3*>(database.driver()->handle());
        const SqliteDeadline deadline(handle, timeoutSeconds);
        char* error = nullptr;
        const int status = sqlite3_exec(handle, batch.toUtf8().constData(), nullptr, nullptr, &error);
        if (status == SQLITE_OK)
            return;
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(status));
        sqlite3_free(error);
        throw Failure(deadline.passed() ? timeLimitMessage(timeoutSeconds) : message);
    }

    const auto connection = handleIn<SQLHANDLE>(database.driver()->handle());
    if (const auto failure =
            odbc::executeBatch(connection, batch.toStdU16String(), SQLULEN(std::max(0, timeoutSeconds))))
        throw Failure(oneLine(QString::fromStdString(*failure)));
}

} // namespace orv::console
