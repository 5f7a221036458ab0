#pragma once

#include "odbc/database_session.h"

#include <memory>
#include <optional>
#include <string>

namespace orv::setup {

// What the server property probe reads from a SQL Server.
struct PSQLServerInfo {
    std::string VersionName;
    std::string ProductVersion;
    std::string ProductLevel;
    std::string Edition;
    bool WindowsAuthOnly = false;
    std::string InstanceName;
    std::string MachineName;
    std::string ServerName;
    int MajorVersion = 0;

    bool operator==(const PSQLServerInfo&) const = default;
};

// Opens database sessions from the installer's connection strings. All text is UTF-8.
class SessionFactory {
public:
    virtual ~SessionFactory() = default;
    // The OLE DB connection string used whole.
    virtual std::unique_ptr<DatabaseSession> openWhole(const std::string& connectionString) = 0;
    // A SQL Server connection from its parts; Windows authentication when userId is empty.
    virtual std::unique_ptr<DatabaseSession> openByParts(const std::string& server, const std::string& database,
                                                         const std::string& userId, const std::string& password) = 0;
};

// The one window these exports may show: a modal error box titled "Error".
class ErrorBox {
public:
    virtual ~ErrorBox() = default;
    virtual void showError(const std::string& text) = 0;
};

// Reads the server's properties; a failure is shown in the error box and gives nullopt. It
// never throws.
std::optional<PSQLServerInfo> probeServer(const std::string& connectionString, SessionFactory& sessions,
                                          ErrorBox& errors);

// The same, with an empty record after a failure.
PSQLServerInfo QuerySQLServerInfo(const std::string& connectionString, SessionFactory& sessions, ErrorBox& errors);

std::string GetSQLEditionString(const std::string& connectionString, SessionFactory& sessions, ErrorBox& errors);
bool DatabaseExists(const std::string& connectionString, const std::string& databaseName, SessionFactory& sessions);
bool SQLSysAdminRights(const std::string& connectionString, SessionFactory& sessions);

// The text after "key" and one more character up to the next ';': exact, case-sensitive, untrimmed.
std::string GetConnectionStringValue(const std::string& connectionString, const std::string& key);

// What ExecuteSQLScript reports for a failure that comes without a message of its own.
inline constexpr const char* kUnknownFailure = "Unknown failure";

// Runs a script (text, or the path of an 8-bit text file), statement by statement at every GO,
// stopping at the first failure. "OK." or that failure's message on one line, never empty.
std::string ExecuteSQLScript(const std::string& connectionString, const std::string& scriptOrPath, bool scriptIsFile,
                             bool useConnectionStringWhole, SessionFactory& sessions);

} // namespace orv::setup
