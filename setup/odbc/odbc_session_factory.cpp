#include "odbc/odbc_session_factory.h"

#include "database/connection_string.h"
#include "odbc/odbc_support.h"

namespace orv::setup {

std::unique_ptr<DatabaseSession> OdbcSessionFactory::openWhole(const std::string& connectionString)
{
    const auto [odbc, failure, message] = odbc::openingOf(connectionString);
    if (failure == odbc::OdbcOpening::Failure::Unusable)
        throw DatabaseError(
            "The connection string cannot be read or names neither a SQL Server provider nor an ODBC driver");
    if (failure == odbc::OdbcOpening::Failure::NoSqlServerDriver)
        throw DatabaseError("No ODBC driver for SQL Server is installed");
    if (failure == odbc::OdbcOpening::Failure::UnreadableValue)
        throw DatabaseError(message);
    SessionTimeouts timeouts = m_timeouts;
    if (odbc.loginTimeoutSeconds)
        timeouts.login = std::chrono::seconds(*odbc.loginTimeoutSeconds);
    return std::make_unique<OdbcSession>(odbc.connectionString, timeouts);
}

std::unique_ptr<DatabaseSession> OdbcSessionFactory::openByParts(const std::string& server, const std::string& catalog,
                                                                 const std::string& userId, const std::string& password)
{
    std::string oleDb = "Provider=SQLOLEDB;Data Source=" + database::oleDbValue(server)
                        + ";Initial Catalog=" + database::oleDbValue(catalog);
    // An empty user id selects Windows authentication, and the password is then ignored. Otherwise
    // both go into the string, even when the password is empty.
    oleDb += userId.empty()
                 ? ";Integrated Security=SSPI"
                 : ";User ID=" + database::oleDbValue(userId) + ";Password=" + database::oleDbValue(password);
    return openWhole(oleDb);
}

} // namespace orv::setup
