/*
 * Wraps the ODBC calls for one statement handle, from taking it off a connection to freeing it.
 * execute() sets the cursor and time limit, binds the values and runs the text; afterwards the
 * handle stands on the batch's first result. hasColumns() and firstValue() look at that current
 * result, and nextResult() moves the handle to the one after it, so they make sense only once
 * execute() has returned. Driver errors leave as Failure, their text read from the handle.
 */
#include "store/odbc_statement.h"

#include "odbc/odbc_support.h"
#include "store/connection.h"
#include "store/failure.h"

#include <sqlext.h>

#include <algorithm>
#include <vector>

namespace orv::console {
namespace {

// What one bound value needs until the statement has run.
struct Binding {
    // SQLBindParameter() stores the addresses of these members and the driver reads them when the
    // statement runs, so a Binding must outlive the binding loop.
    std::u16string text;
    SQLBIGINT integer = 0;
    double real = 0;
    // In bytes, or SQL_NULL_DATA; numbers are bound without it.
    SQLLEN length = 0;
};

bool isWholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

bool isRealNumber(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace

OdbcStatement::OdbcStatement(void* connection)
{
    // Without a statement handle the reason can be read only from the connection. The destructor
    // does not run when the constructor throws.
    if (!connection || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &m_handle))) {
        m_handle = nullptr;
        throw Failure(oneLine(QString::fromStdString(odbc::diagnostics(SQL_HANDLE_DBC, connection))));
    }
}

OdbcStatement::~OdbcStatement()
{
    if (m_handle)
        SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
}

void OdbcStatement::fail() const
{
    // Read before any other call on this handle, since the next ODBC call clears its diagnostics.
    const auto message = odbc::diagnostics(SQL_HANDLE_STMT, m_handle);
    throw Failure(message.empty() ? QStringLiteral("The statement failed without a message from the driver.")
                                  : oneLine(QString::fromStdString(message)));
}

qint64 OdbcStatement::execute(const Statement& statement, int timeoutSeconds)
{
    // The defaults already ask for a forward-only, read-only cursor; said here so that no driver
    // setting can turn it into a server cursor.
    SQLSetStmtAttrW(m_handle, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_CURSOR_FORWARD_ONLY)), 0);
    SQLSetStmtAttrW(m_handle, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_CONCUR_READ_ONLY)), 0);
    // 0 means no limit; a negative number would otherwise wrap to a huge unsigned one.
    SQLSetStmtAttrW(m_handle, SQL_ATTR_QUERY_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(SQLULEN(std::max(0, timeoutSeconds))), 0);

    // Sized before the first address is taken: growing later would move the elements away from the
    // bound pointers.
    std::vector<Binding> bindings(statement.values.size());
    for (qsizetype i = 0; i < statement.values.size(); ++i) {
        const QVariant& value = statement.values[i];
        Binding& binding = bindings[std::size_t(i)];
        const auto number = SQLUSMALLINT(i + 1);
        SQLRETURN rc = SQL_SUCCESS;
        // Tested before the types, because a null QVariant can still have the type Int and would
        // be bound as 0.
        if (value.isNull()) {
            binding.length = SQL_NULL_DATA;
            rc = SQLBindParameter(m_handle, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                  &binding.length);
        } else if (isWholeNumber(value)) {
            binding.integer = value.toLongLong();
            rc = SQLBindParameter(m_handle, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &binding.integer,
                                  0, nullptr);
        } else if (isRealNumber(value)) {
            binding.real = value.toDouble();
            rc = SQLBindParameter(m_handle, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &binding.real, 0,
                                  nullptr);
        } else {
            binding.text = value.toString().toStdU16String();
            // "PC1" has a length of 6 bytes but a column size of 3 characters; an empty text gets
            // size 1, as drivers may refuse 0.
            binding.length = SQLLEN(binding.text.size() * sizeof(char16_t));
            const bool unicode = i >= statement.storage.size() || statement.storage[i] == TextStorage::Unicode;
            rc = SQLBindParameter(m_handle, number, SQL_PARAM_INPUT, SQL_C_WCHAR, unicode ? SQL_WVARCHAR : SQL_VARCHAR,
                                  std::max<SQLULEN>(1, binding.text.size()), 0, binding.text.data(), binding.length,
                                  &binding.length);
        }
        if (!SQL_SUCCEEDED(rc))
            fail();
    }

    auto text = statement.text.toStdU16String();
    const SQLRETURN rc =
        SQLExecDirectW(m_handle, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    // A searched UPDATE or DELETE that found no row answers SQL_NO_DATA.
    if (rc == SQL_NO_DATA)
        return 0;
    if (!SQL_SUCCEEDED(rc))
        fail();
    SQLLEN rows = -1;
    if (!SQL_SUCCEEDED(SQLRowCount(m_handle, &rows)))
        rows = -1;
    return rows;
}

bool OdbcStatement::hasColumns() const
{
    SQLSMALLINT columns = 0;
    return SQL_SUCCEEDED(SQLNumResultCols(m_handle, &columns)) && columns > 0;
}

bool OdbcStatement::nextResult()
{
    // Drops what is unread of the current result; an error from a later statement in the batch
    // surfaces here.
    const SQLRETURN rc = SQLMoreResults(m_handle);
    if (rc == SQL_NO_DATA)
        return false;
    if (!SQL_SUCCEEDED(rc))
        fail();
    return true;
}

void OdbcStatement::discardResults()
{
    while (nextResult()) {
    }
}

QVariant OdbcStatement::firstValue()
{
    // Fetching from a result that is only a count would be an error, so it reads as null.
    if (!hasColumns())
        return {};
    const SQLRETURN fetched = SQLFetch(m_handle);
    if (fetched == SQL_NO_DATA)
        return {};
    if (!SQL_SUCCEEDED(fetched))
        fail();
    SQLLEN type = 0;
    SQLColAttributeW(m_handle, 1, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
    SQLLEN length = 0;
    // SQL Server's SCOPE_IDENTITY() is a NUMERIC, so it is read as text below.
    if (type == SQL_INTEGER || type == SQL_BIGINT || type == SQL_SMALLINT || type == SQL_TINYINT) {
        SQLBIGINT number = 0;
        if (!SQL_SUCCEEDED(SQLGetData(m_handle, 1, SQL_C_SBIGINT, &number, 0, &length)))
            fail();
        return length == SQL_NULL_DATA ? QVariant() : QVariant(qlonglong(number));
    }
    // Wide enough for any number and for the short texts read back here.
    SQLWCHAR buffer[128] = {};
    if (!SQL_SUCCEEDED(SQLGetData(m_handle, 1, SQL_C_WCHAR, buffer, sizeof buffer, &length)))
        fail();
    if (length == SQL_NULL_DATA)
        return {};
    // length is the full text's size in bytes, even when cut. The buffer's 256 bytes less the
    // terminator leave 254, so "PC1" gives 6 / 2 = 3 units and 200 characters give 127.
    const auto units =
        std::min<SQLLEN>(length, SQLLEN(sizeof buffer) - SQLLEN(sizeof *buffer)) / SQLLEN(sizeof *buffer);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), units);
}

} // namespace orv::console
