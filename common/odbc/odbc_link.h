#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>

#include <optional>
#include <string>

namespace orv::odbc {

// An ODBC environment and one connection of it, opened without ever prompting and freed
// together. Its handles may be used from any one thread at a time.
class Link {
public:
    Link();
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Connects with an ODBC connection string, giving up after loginTimeoutSeconds (0: the
    // driver's own limit). What the driver said when it could not connect; nothing when it did.
    std::optional<std::string> connect(std::u16string connectionString, SQLULEN loginTimeoutSeconds);
    bool isConnected() const { return m_connected; }
    SQLHDBC handle() const { return m_connection; }

private:
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
    bool m_connected = false;
};

} // namespace orv::odbc
