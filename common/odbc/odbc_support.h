#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>

#include <string>
#include <vector>

namespace orv::odbc {

// Every diagnostic record of an ODBC handle in UTF-8, joined by line breaks, worded as the
// driver and the database word them.
std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// The names of the ODBC drivers installed on this system.
std::vector<std::string> installedDrivers();

} // namespace orv::odbc
