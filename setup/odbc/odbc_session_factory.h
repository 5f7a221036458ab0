#pragma once

#include "sqlserver/sqlprobes.h"

namespace orv::setup {

// Opens the installer's OLE DB connection strings over ODBC: a SQL Server provider's string is
// mapped to the newest SQL Server driver installed; one that names an ODBC driver or data
// source already (Driver=, DSN=) is used as it stands.
class OdbcSessionFactory final : public SessionFactory {
public:
    std::unique_ptr<DatabaseSession> openWhole(const std::string& connectionString) override;
    std::unique_ptr<DatabaseSession> openByParts(const std::string& server, const std::string& database,
                                                 const std::string& userId, const std::string& password) override;
};

} // namespace orv::setup
