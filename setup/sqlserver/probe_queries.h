#pragma once

#include <string_view>

// The queries the SQL Server probes send, exactly; their T-SQL is checked by a parser in the tests.
namespace orv::setup::probe_queries {

inline constexpr std::string_view kServerProperties =
    "SELECT SERVERPROPERTY('productversion') as  pVersion, SERVERPROPERTY('productlevel') as pLevel, "
    "SERVERPROPERTY('edition') as pEdition, SERVERPROPERTY('IsIntegratedSecurityOnly') as pWinOnly, "
    "SERVERPROPERTY('InstanceName') as pInstance, SERVERPROPERTY('MachineName') as pMachineName, "
    "SERVERPROPERTY('ServerName') as pServerName";
inline constexpr std::string_view kDatabaseExists = "SELECT name FROM master.dbo.sysdatabases WHERE name = ?";
inline constexpr std::string_view kCurrentUser = "SELECT CURRENT_USER as CUser";
inline constexpr std::string_view kConfigurationValue =
    "SELECT CAST(value_in_use AS int) AS v FROM master.sys.configurations WHERE name = ?";

} // namespace orv::setup::probe_queries
