#pragma once

#include "odbc/odbc_session.h"
#include "sqlserver/sqlprobes.h"

namespace orv::setup {

// Opens the installer's OLE DB connection strings over ODBC: a SQL Server provider's string is
// mapped to the newest SQL Server driver installed; one that names an ODBC driver or data
// source already (Driver=, DSN=) is used as it stands. Sessions get the time-outs given here,
// except for the login time-out a string sets with Connect Timeout.
class OdbcSessionFactory final : public SessionFactory {
public:
    explicit OdbcSessionFactory(SessionTimeouts timeouts = {}) : m_timeouts(timeouts) {}

    std::unique_ptr<DatabaseSession> openWhole(const std::string& connectionString) override;
    std::unique_ptr<DatabaseSession> openByParts(const std::string& server, const std::string& database,
                                                 const std::string& userId, const std::string& password) override;

private:
    SessionTimeouts m_timeouts;
};

} // namespace orv::setup
