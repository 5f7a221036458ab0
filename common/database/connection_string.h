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

// How an ODBC driver reads a value enclosed in braces.
enum class BraceReading {
    Doubled,            // a closing brace inside is doubled: Microsoft's drivers, FreeTDS from 1.4 on
    UpToBraceSemicolon, // as written, up to the first "};": FreeTDS before 1.4
    Unknown,            // either of the two: only what both read alike
};

// The value as a driver reading braces so takes it back: bare where that reads back, else in
// braces. nullopt where no form does (a NUL; "};" for UpToBraceSemicolon; a closing brace in a
// value that needs braces for Unknown), so that a value can never end early and add keywords.
std::optional<std::string> odbcValue(std::string_view value, BraceReading reading);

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
// only when the server requires it. Application Name and MultiSubnetFailover are passed on to the
// drivers that know them. A string that already names an ODBC driver or data source (Driver= or
// DSN=) is returned unchanged. nullopt when the text cannot be read, has an encryption or
// failover value that means nothing, names another provider, or holds a value that the driver,
// reading braces as told, cannot be given (see unreadableValueKeyword()).
std::optional<OdbcConnection> oleDbToOdbc(std::string_view oleDb, std::string_view driver,
                                          BraceReading reading = BraceReading::Doubled);

// The keyword, as the OLE DB string spells it, of the first value that oleDbToOdbc() cannot give a
// driver reading braces so; nullopt when every value can be given or the text cannot be read.
std::optional<std::string> unreadableValueKeyword(std::string_view oleDb, BraceReading reading);

// The driver to reach SQL Server through, out of the installed ODBC drivers: the newest of
// Microsoft's, else FreeTDS, else Windows' own legacy driver.
std::optional<std::string> preferredSqlServerDriver(const std::vector<std::string>& installed);

} // namespace orv::database
