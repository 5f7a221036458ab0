#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::database {

// One keyword and its value, as written in a connection string (value unquoted).
struct ConnectionStringPair {
    std::string keyword;
    std::string value;

    bool operator==(const ConnectionStringPair&) const = default;
};

// The value as it stands in an OLE DB connection string: bare, or enclosed in double quotes
// with inner double quotes doubled when it holds a semicolon or a double quote, begins with a
// single quote, or begins or ends with a blank.
std::string oleDbValue(std::string_view value);

// The value as it stands in an ODBC connection string: bare, or enclosed in braces with inner
// closing braces doubled when bare text would be read differently.
std::string odbcValue(std::string_view value);

// Splits an OLE DB connection string into its pairs, in order. Keywords and bare values are
// trimmed; quoted values keep what is inside the quotes. nullopt when it cannot be read (a
// pair without '=', an unterminated quote, text after a closing quote).
std::optional<std::vector<ConnectionStringPair>> parseOleDbConnectionString(std::string_view text);

// What an ODBC client needs to open the connection an OLE DB connection string describes.
struct OdbcConnection {
    std::string connectionString;
    std::optional<int> loginTimeoutSeconds; // from Connect Timeout; not a keyword in ODBC
};

// Maps an OLE DB connection string for one of SQL Server's providers to an ODBC connection
// string for the given driver. Encryption and certificate trust are told in the driver's own
// keywords; a string that says nothing of encryption connects as the provider did, encrypted
// only when the server requires it. A string that already names an ODBC driver or data source
// (Driver= or DSN=) is returned unchanged. nullopt when the text cannot be read, has an
// encryption value that means nothing, or names another provider.
std::optional<OdbcConnection> oleDbToOdbc(std::string_view oleDb, std::string_view driver);

// The driver to reach SQL Server through, out of the installed ODBC drivers: the newest of
// Microsoft's, else FreeTDS, else Windows' own legacy driver.
std::optional<std::string> preferredSqlServerDriver(const std::vector<std::string>& installed);

} // namespace orv::database
