#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>

#include "database/connection_string.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv::odbc {

// Every diagnostic record of an ODBC handle in UTF-8, joined by line breaks, worded as the
// driver and the database word them.
std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// The names of the ODBC drivers installed on this system.
std::vector<std::string> installedDrivers();

// How an OLE DB connection string is opened over ODBC: the ODBC connection it maps to through the
// SQL Server driver this system prefers, or why there is none. A string that names an ODBC driver
// or data source itself (Driver=, DSN=) is used as it stands, also without any SQL Server driver.
struct OdbcOpening {
    enum class Failure { None, Unusable, NoSqlServerDriver, UnreadableValue };

    database::OdbcConnection connection;
    Failure failure = Failure::None;
    std::string message; // for UnreadableValue: which value, and what to do
};
OdbcOpening openingOf(std::string_view oleDbConnectionString);

// How the driver reads a value in braces. FreeTDS changed its reading in 1.4 and says no version
// before a connection, so it is asked, once a process, with a string that each reading refuses in
// words of its own before any connection is tried; Unknown when neither answer comes. openingOf()
// asks only for a value that the two readings would take differently.
database::BraceReading braceReadingOf(const std::string& driver);

// Binds values as Unicode text to the statement's markers, in order; lengths receives what the
// driver reads at execution, so it and the values must outlive the statement's run.
SQLRETURN bindText(SQLHANDLE statement, std::span<const std::u16string> values, std::vector<SQLLEN>& lengths);

// Runs sql as one batch on a new statement of the connection, within timeoutSeconds (0: no
// limit) and with its markers bound to parameters, and reads past every result it produces,
// since the errors of a batch's later statements come with their results. What the driver said
// when the batch failed; nothing when it ran.
std::optional<std::string> executeBatch(SQLHANDLE connection, std::u16string sql, SQLULEN timeoutSeconds,
                                        std::span<const std::u16string> parameters = {});

} // namespace orv::odbc
