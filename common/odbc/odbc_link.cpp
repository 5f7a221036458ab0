/*
 * Opens one ODBC connection and owns its two handles. The constructor allocates the environment
 * and then the connection, but reports no failure; connect() tells of it later. The destructor
 * undoes whatever was reached, in reverse order.
 */
#include "odbc/odbc_link.h"

#include "odbc/odbc_support.h"

#include <sqlext.h>

#include <limits>

namespace orv::odbc {

Link::Link()
{
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment))) {
        m_environment = SQL_NULL_HENV;
        return;
    }
    // The driver manager refuses a connection handle on an environment whose ODBC version is not
    // set yet.
    SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection)))
        m_connection = SQL_NULL_HDBC;
}

Link::~Link()
{
    // ODBC frees a connection handle only once it is disconnected, and an environment only once
    // its connections are freed.
    if (m_connected)
        SQLDisconnect(m_connection);
    if (m_connection)
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
    if (m_environment)
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
}

std::optional<std::string> Link::connect(std::u16string connectionString, SQLULEN loginTimeoutSeconds)
{
    if (!m_environment)
        return std::string("The ODBC driver manager is not available");
    // The failed allocation left its records on the environment, as there is no connection handle
    // to ask.
    if (!m_connection)
        return diagnostics(SQL_HANDLE_ENV, m_environment);
    // SQLDriverConnectW takes the length as SQLSMALLINT: a longer string would reach the driver
    // cut short, possibly naming another server or database.
    if (connectionString.size() > static_cast<std::size_t>(std::numeric_limits<SQLSMALLINT>::max()))
        return std::string("The connection string is too long");
    if (loginTimeoutSeconds > 0)
        SQLSetConnectAttrW(m_connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(loginTimeoutSeconds), 0);
    // The length counts UTF-16 units, not bytes.
    const SQLRETURN rc =
        SQLDriverConnectW(m_connection, nullptr, reinterpret_cast<SQLWCHAR*>(connectionString.data()),
                          static_cast<SQLSMALLINT>(connectionString.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) {
        m_connected = true;
        return std::nullopt;
    }
    const std::string message = diagnostics(SQL_HANDLE_DBC, m_connection);
    return message.empty() ? std::string("The connection failed without a message from the driver") : message;
}

} // namespace orv::odbc
