/*
 * Runs SQL through ODBC, converting between UTF-8 on the caller's side and UTF-16 on the driver's.
 * The constructor allocates an environment, selects ODBC 3, then allocates a connection and
 * connects, in the order ODBC requires. A query gets its own statement handle on that connection,
 * binds its parameters, runs, and copies the row out before the handle is freed. Failed return
 * codes become a DatabaseError that carries the driver's diagnostics where there are some.
 */
#include "odbc/odbc_session.h"

#include "odbc/odbc_support.h"
#include "text/utf16.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <array>
#include <limits>

namespace orv::setup {
namespace {

// The pointer casts in wide() and narrow() rely on this.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC's wide characters must be UTF-16 code units");

SQLWCHAR* wide(std::u16string& text)
{
    return reinterpret_cast<SQLWCHAR*>(text.data());
}

// The length counts UTF-16 code units, not bytes, so byte counts from ODBC must be halved first.
std::string narrow(const SQLWCHAR* text, std::size_t length)
{
    return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

// SQL_NO_DATA passes as no error, so a caller that must tell the end of the data apart has to test
// the return code itself, as queryFirstRow does after SQLMoreResults and SQLFetch.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* action)
{
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        return;
    std::string message = odbc::diagnostics(type, handle);
    throw DatabaseError(message.empty() ? std::string(action) + " failed" : message);
}

class Handle {
public:
    Handle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type)
    {
        // ODBC posts an allocation failure on the parent, since the new handle doesn't exist yet:
        // a statement's parent is a connection, a connection's is an environment. An environment
        // has no parent to ask, hence the fixed text.
        if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &m_handle)))
            throw DatabaseError(
                parent ? odbc::diagnostics(type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV, parent)
                       : "The ODBC driver manager is not available");
    }
    ~Handle() { SQLFreeHandle(m_type, m_handle); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE get() const { return m_handle; }
    void check(SQLRETURN rc, const char* action) const { setup::check(rc, m_type, m_handle, action); }

private:
    SQLSMALLINT m_type;
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
};

// Collects one column of the current row piece by piece: repeated SQLGetData calls for the same
// column continue where the last one stopped. An empty string comes back as "", NULL as nullopt.
std::optional<std::string> columnValue(const Handle& statement, SQLUSMALLINT column)
{
    std::string value;
    std::array<SQLWCHAR, 1024> buffer{};
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement.get(), column, SQL_C_WCHAR, buffer.data(),
                                        static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR)), &indicator);
        // Reached when an earlier piece already held the rest of the value.
        if (rc == SQL_NO_DATA)
            return value;
        statement.check(rc, "Reading a column");
        // This must come before the indicator is used as a size: SQL_NULL_DATA is negative and
        // would turn into a huge length.
        if (indicator == SQL_NULL_DATA)
            return std::nullopt;
        // The indicator gives the bytes left before this call, without the terminator. The
        // buffer's 2048 bytes hold 1023 units and a terminator, so a remainder of exactly 2048
        // bytes is already cut, hence >=. A value of 1500 units reports 3000 bytes and yields 1023
        // units; the next call reports 954 bytes and yields the last 477.
        const bool truncated =
            rc == SQL_SUCCESS_WITH_INFO
            && (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) >= buffer.size() * sizeof(SQLWCHAR));
        const std::size_t units =
            truncated ? buffer.size() - 1 : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
        value += narrow(buffer.data(), units);
        if (!truncated)
            return value;
    }
}

ResultRow currentRow(const Handle& statement, SQLSMALLINT columnCount)
{
    std::vector<ResultRow::Column> columns;
    // ODBC numbers columns from 1, and many drivers let SQLGetData read them only in ascending
    // order, so keep this direction.
    for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columnCount); ++column) {
        std::array<SQLWCHAR, 256> name{};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT dataType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        statement.check(SQLDescribeColW(statement.get(), column, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                        &nameLength, &dataType, &size, &digits, &nullable),
                        "Describing a column");
        // The driver reports the full name length even when it had to cut the name, so the length
        // is capped at the 255 units the buffer can hold besides the terminator.
        columns.emplace_back(
            narrow(name.data(), std::min<std::size_t>(static_cast<std::size_t>(nameLength), name.size() - 1)),
            columnValue(statement, column));
    }
    return ResultRow(std::move(columns));
}

std::vector<std::u16string> unicode(std::span<const std::string> texts)
{
    std::vector<std::u16string> converted;
    converted.reserve(texts.size());
    for (const auto& text : texts)
        converted.push_back(utf8ToUtf16(text));
    return converted;
}

// Binds the parameters and runs the statement within the time-out. The bound values must
// outlive the statement's results, so they are kept in `values`.
void runWithParameters(const Handle& statement, SQLULEN timeoutSeconds, std::string_view sql,
                       std::span<const std::string> parameters, std::vector<std::u16string>& values,
                       std::vector<SQLLEN>& lengths)
{
    // The attribute is an integer passed in the pointer argument itself, not an address. It must
    // be set before the statement runs; 0 would mean no time limit.
    statement.check(
        SQLSetStmtAttrW(statement.get(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeoutSeconds), 0),
        "Setting the query time-out");
    // Binding hands ODBC addresses that it reads only at execution, so the values are complete
    // before bindText and must not be resized or moved afterwards.
    values = unicode(parameters);
    statement.check(odbc::bindText(statement.get(), values, lengths), "Binding a parameter");
    std::u16string text = utf8ToUtf16(sql);
    statement.check(SQLExecDirectW(statement.get(), wide(text), static_cast<SQLINTEGER>(text.size())),
                    "Running a statement");
}

// Has to run before a connection handle is allocated: the driver manager refuses one while the
// environment has no ODBC version.
void selectOdbc3(const Handle& environment)
{
    environment.check(SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0),
                      "Selecting ODBC 3");
}

} // namespace

// Members are destroyed in reverse order, so the connection is freed before the environment it
// belongs to. Keep environment declared first.
struct OdbcSession::Handles {
    Handle environment{SQL_HANDLE_ENV, SQL_NULL_HANDLE};
    // Empty until the constructor has selected the ODBC version on the environment.
    std::optional<Handle> connection;
    bool connected = false;
    SQLULEN querySeconds = 0;
};

OdbcSession::OdbcSession(std::string_view connectionString, SessionTimeouts timeouts)
    : m_handles(std::make_unique<Handles>())
{
    std::u16string text = utf8ToUtf16(connectionString);
    // SQLDriverConnectW takes the length as SQLSMALLINT: a longer string would reach the driver
    // cut short, possibly naming another server or database.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<SQLSMALLINT>::max()))
        throw DatabaseError("The connection string is too long");
    Handle& environment = m_handles->environment;
    selectOdbc3(environment);
    const Handle& connection = m_handles->connection.emplace(SQL_HANDLE_DBC, environment.get());
    // The login time-out only has an effect when it is set before connecting.
    connection.check(SQLSetConnectAttrW(connection.get(), SQL_ATTR_LOGIN_TIMEOUT,
                                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeouts.login.count())), 0),
                     "Setting the login time-out");
    m_handles->querySeconds = static_cast<SQLULEN>(timeouts.query.count());
    connection.check(SQLDriverConnectW(connection.get(), nullptr, wide(text), static_cast<SQLSMALLINT>(text.size()),
                                       nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
                     "Connecting");
    // Set last: when an earlier step throws, the destructor of OdbcSession doesn't run and
    // m_handles just frees the handles.
    m_handles->connected = true;
}

// An open connection must be disconnected before its handle can be freed; this body runs before
// m_handles is destroyed.
OdbcSession::~OdbcSession()
{
    if (m_handles->connected)
        SQLDisconnect(m_handles->connection->get());
}

std::optional<ResultRow> OdbcSession::queryFirstRow(std::string_view sql, std::span<const std::string> parameters)
{
    const Handle statement(SQL_HANDLE_STMT, m_handles->connection->get());
    std::vector<std::u16string> values;
    std::vector<SQLLEN> lengths;
    runWithParameters(statement, m_handles->querySeconds, sql, parameters, values, lengths);
    // A batch may report row counts before the result that has rows.
    SQLSMALLINT columnCount = 0;
    // For a batch of an UPDATE and a SELECT, the first result has 0 columns, so SQLMoreResults
    // moves on to the second, which ends the loop.
    for (;;) {
        statement.check(SQLNumResultCols(statement.get(), &columnCount), "Reading the result");
        if (columnCount > 0)
            break;
        const SQLRETURN next = SQLMoreResults(statement.get());
        statement.check(next, "Reading the results");
        if (next == SQL_NO_DATA)
            return std::nullopt;
    }
    const SQLRETURN fetched = SQLFetch(statement.get());
    statement.check(fetched, "Fetching a row");
    // Only the first result with columns counts: when it is empty the answer is nullopt, even if a
    // later result has rows.
    if (fetched == SQL_NO_DATA)
        return std::nullopt;
    return currentRow(statement, columnCount);
}

void OdbcSession::execute(std::string_view sql, std::span<const std::string> parameters)
{
    // executeBatch reports a failure as a returned message rather than an exception, so it is
    // turned into one here.
    if (const auto failure = odbc::executeBatch(m_handles->connection->get(), utf8ToUtf16(sql), m_handles->querySeconds,
                                                unicode(parameters)))
        throw DatabaseError(*failure);
}

} // namespace orv::setup
