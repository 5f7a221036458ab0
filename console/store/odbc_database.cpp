/*
 * Runs SQL over one ODBC connection and reports driver errors as Failure. The constructor connects
 * first, then settles the dialect and code page that later calls depend on. Reads and writes make
 * a short-lived OdbcStatement on the shared handle, execute it, take what they need and discard
 * what remains, whereas FlatResult keeps its statement open so that rows can be fetched block by
 * block. Transactions are a state of the connection itself, switched through autocommit, so they
 * cover whatever statements run on it in between.
 */
#include "store/odbc_database.h"

#include "odbc/odbc_support.h"
#include "store/connection.h"
#include "store/failure.h"
#include "store/odbc_rows.h"
#include "store/odbc_statement.h"

#include <sqlext.h>

#include <algorithm>

namespace orv::console {
namespace {

// The database's default collation decides the code page of its single-byte columns.
constexpr char16_t kCodePageQuery[] = u"SELECT CAST(COLLATIONPROPERTY(CAST(DATABASEPROPERTYEX(DB_NAME(), 'Collation')"
                                      u" AS nvarchar(128)), 'CodePage') AS int)";

// SQLite's ODBC driver stands in for SQL Server's in tests; it is told apart by what it says it is.
Dialect dialectOf(SQLHDBC connection)
{
    SQLWCHAR name[128] = {};
    SQLSMALLINT length = 0;
    // The size is in bytes and leaves out the last element: with two-byte units, 254 of 256. That
    // element stays zero, so fromUtf16 finds an end even when the name is cut short.
    if (SQL_SUCCEEDED(SQLGetInfoW(connection, SQL_DBMS_NAME, name, sizeof name - sizeof *name, &length))
        && QString::fromUtf16(reinterpret_cast<const char16_t*>(name)).contains(u"SQLite"))
        return Dialect::Sqlite;
    // A driver that fails to give its name is also taken for SQL Server.
    return Dialect::SqlServer;
}

} // namespace

OdbcDatabase::OdbcDatabase(const QString& odbcConnectionString, int loginTimeoutSeconds)
{
    // A negative timeout becomes 0 before the cast, since -1 as an unsigned SQLULEN would be an
    // enormous wait.
    if (const auto failure =
            m_link.connect(odbcConnectionString.toStdU16String(), SQLULEN(std::max(0, loginTimeoutSeconds))))
        throw Failure(oneLine(QString::fromStdString(*failure)));
    m_dialect = dialectOf(m_link.handle());
    if (m_dialect != Dialect::SqlServer)
        return;
    // 0 when the server does not say: texts then reach the driver, which refuses what it cannot convert.
    try {
        // A null or negative answer ends as 0, while 1252 stays 1252.
        m_codePage = unsigned(std::max(0LL, readValue(QString::fromUtf16(kCodePageQuery), kReadSeconds).toLongLong()));
    } catch (const Failure&) {
        m_codePage = 0;
    }
}

QString OdbcDatabase::failureText() const
{
    const auto message = odbc::diagnostics(SQL_HANDLE_DBC, m_link.handle());
    return message.empty() ? QStringLiteral("The driver failed without a message.")
                           : oneLine(QString::fromStdString(message));
}

void OdbcDatabase::fail() const
{
    throw Failure(failureText());
}

TableRows OdbcDatabase::readTable(const Statement& query, int timeoutSeconds)
{
    OdbcStatement statement(m_link.handle());
    statement.execute(query, timeoutSeconds);
    TableRows table = readTableRows(statement);
    statement.discardResults();
    return table;
}

FlatRows OdbcDatabase::readFlat(const QString& query, QStringList& columnNames, int timeoutSeconds)
{
    OdbcStatement statement(m_link.handle());
    statement.execute({query, {}, {}}, timeoutSeconds);
    FlatRows rows = readFlatRows(statement, columnNames);
    statement.discardResults();
    return rows;
}

// The query runs during this call, so its failure surfaces here and not at the first read. The
// result works on this connection's handle and must not outlive it.
std::unique_ptr<FlatResult> OdbcDatabase::startFlat(const QString& query, int timeoutSeconds)
{
    return std::make_unique<FlatResult>(m_link.handle(), query, timeoutSeconds);
}

FlatResult::FlatResult(void* connection, const QString& query, int timeoutSeconds)
    : m_statement(std::make_unique<OdbcStatement>(connection))
{
    m_statement->execute({query, {}, {}}, timeoutSeconds);
    // The reader works on the statement, so it is made only after execution.
    m_reader = std::make_unique<FlatRowReader>(*m_statement);
    m_columnNames = m_reader->columnNames();
}

FlatResult::~FlatResult() = default;

// Once this has returned false the reader is gone, and read must not be called again.
bool FlatResult::read(CellBlock& block, int rows)
{
    if (m_reader->read(block, rows))
        return true;
    m_reader.reset();
    m_statement->discardResults();
    return false;
}

// Gives the first value of the first result that has columns, or an invalid QVariant when the
// batch ends without one.
QVariant OdbcDatabase::readValue(const QString& query, int timeoutSeconds)
{
    OdbcStatement statement(m_link.handle());
    statement.execute({query, {}, {}}, timeoutSeconds);
    // A batch may report counts before the result that has rows.
    while (!statement.hasColumns()) {
        if (!statement.nextResult())
            return {};
    }
    const QVariant value = statement.firstValue();
    statement.discardResults();
    return value;
}

qint64 OdbcDatabase::write(const Statement& statement, int timeoutSeconds, QVariant* identity)
{
    OdbcStatement odbc(m_link.handle());
    // The count is kept before moving on to the identity's result, which has no bearing on it.
    const qint64 rows = odbc.execute(statement, timeoutSeconds);
    if (!identity) {
        odbc.discardResults();
        return rows;
    }
    // FreeTDS may pass over the insert's count and stand on the identity's result at once.
    if (odbc.hasColumns() || odbc.nextResult()) {
        *identity = odbc.firstValue();
        odbc.discardResults();
        return rows;
    }
    // No second result came, so the dialect's own query fetches the identity over the same
    // connection. If it has none, the caller's variable is left untouched.
    const QString readBack = StatementBuilder::of(m_dialect).identityReadBack();
    if (!readBack.isEmpty())
        *identity = readValue(readBack, timeoutSeconds);
    return rows;
}

void OdbcDatabase::executeBatch(const QString& batch, int timeoutSeconds)
{
    if (const auto failure =
            odbc::executeBatch(m_link.handle(), batch.toStdU16String(), SQLULEN(std::max(0, timeoutSeconds))))
        throw Failure(oneLine(QString::fromStdString(*failure)));
}

void OdbcDatabase::setAutocommit(bool on)
{
    // ODBC takes this integer attribute in the pointer argument itself, not through an address.
    const auto value = SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
    if (!SQL_SUCCEEDED(
            SQLSetConnectAttrW(m_link.handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0)))
        fail();
}

void OdbcDatabase::begin()
{
    // Nothing is sent as a BEGIN: with autocommit off, ODBC opens the transaction with the next
    // statement that needs one.
    setAutocommit(false);
}

void OdbcDatabase::commit()
{
    // A failed commit throws with autocommit still off, so the caller can still roll back.
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_link.handle(), SQL_COMMIT)))
        fail();
    setAutocommit(true);
}

// Back to autocommit even when the rollback failed, so that later statements are not held in a
// transaction nobody ends.
void OdbcDatabase::rollback()
{
    if (SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_link.handle(), SQL_ROLLBACK)))
        return setAutocommit(true);
    // The message is read first, because the next call on the handle replaces its diagnostics.
    const QString message = failureText();
    SQLSetConnectAttrW(m_link.handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)),
                       0);
    throw Failure(message);
}

void OdbcDatabase::checkReachable(int timeoutSeconds)
{
    try {
        readValue(QStringLiteral("SELECT 1"), timeoutSeconds);
    } catch (const Failure& failure) {
        // A failure on a live connection, such as a timeout, passes on unchanged; only a lost
        // connection gets the extra mark.
        if (!isDead())
            throw;
        throw Failure(failure.message(), Failure::Outcome::NotDone, true);
    }
}

bool OdbcDatabase::isDead() const
{
    // If the driver cannot answer, the connection counts as alive.
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttrW(m_link.handle(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
           && dead == SQL_CD_TRUE;
}

bool OdbcDatabase::inTransaction(int timeoutSeconds)
{
    if (m_dialect == Dialect::SqlServer)
        return readValue(QStringLiteral("SELECT @@TRANCOUNT"), timeoutSeconds).toInt() > 0;
    // SQLite behind its ODBC driver, in tests: only a second BEGIN's refusal tells.
    try {
        executeBatch(QStringLiteral("BEGIN"), timeoutSeconds);
    } catch (const Failure& failure) {
        if (failure.message().contains(u"within a transaction"))
            return true;
        // Any other refusal says nothing about a transaction, so it is not turned into an answer.
        throw;
    }
    // The BEGIN succeeded, so none was open; the one it just started must end here or later
    // statements would fall into it.
    executeBatch(QStringLiteral("COMMIT"), timeoutSeconds);
    return false;
}

} // namespace orv::console
