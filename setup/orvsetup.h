/* orvsetup.dll: installer support functions. Every function uses the __stdcall convention and
 * is exported undecorated by name and by ordinal. Strings are zero-terminated, in the system's
 * ANSI code page; a returned string belongs to the library and stays valid until the same
 * function is called again or the library is unloaded. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1: the domain or workgroup of this computer; "" when it can't be determined. */
LPCSTR WINAPI GetNTDomainname(void);
/* 2: the "ProductVersion" of the file's version resource; "" when there is none. */
LPCSTR WINAPI GetFileProductVersion(LPCSTR filePath);
/* 3: 1 when the server of the OLE DB connection string has a database of that name, else 0. */
BOOL WINAPI DatabaseExists(LPCSTR connectionString, LPCSTR databaseName);
/* 4: the TCP port of the web site's first binding; 80 when it can't be determined. */
INT WINAPI GetWebSiteTCPPort(INT siteNumber);
/* 5: the number of the first web site whose root directory exists, else of a newly created
 * "Default Web Site"; 0 when neither works out. */
INT WINAPI CheckDefaultWebSite(void);
/* 6: one line naming the Windows version, edition, service pack and build; "Unknown OS". */
LPCSTR WINAPI GetOSEditionString(void);
/* 7: domain\account of the caller; "Unknown" when it can't be determined. */
LPCSTR WINAPI GetCurrentUserAndDomain(void);
/* 8: appends "<date> <time> -  <text>" and CR LF to the file; -1 written, 0 failed. */
INT WINAPI LogInstallToFile(LPCSTR filePath, LPCSTR text);
/* 9: 1 when the connection's current user is the database owner (dbo), else 0. */
BOOL WINAPI SQLSysAdminRights(LPCSTR connectionString);
/* 10: "<version name> <edition> <level> ver. <version>"; after a failed probe (which shows an
 * error box) "   ver. ". */
LPCSTR WINAPI GetSQLEditionString(LPCSTR connectionString);
/* 11: runs the script (text, or a file's path) statement by statement at every word GO, with
 * the connection string whole or by its parts; "OK." or the first failure's message. Only the
 * low byte of each flag counts. */
LPCSTR WINAPI ExecuteSQLScript(LPCSTR connectionString, LPCSTR scriptOrPath, BOOL scriptIsFile,
                               BOOL useConnectionStringWhole);
/* 12: 0 domain administrator, 1 other valid account, 2 logon failed. */
INT WINAPI CheckNTUser(LPCSTR user, LPCSTR domain, LPCSTR password);
/* 13: the SQL Server instances of this computer and the network, each followed by CR LF. */
LPCSTR WINAPI ListAvailableSQLServers(void);
/* 14: 1 when the account was granted the right to log on as a service, else 0. */
BOOL WINAPI Grant_LogonAsAService(LPCSTR computerName, LPCSTR accountName);
/* 15: switches the server to mixed-mode logins and restarts it; 1 when it accepts SQL Server
 * logins afterwards, 0 when the switch failed (an error box says why). */
BOOL WINAPI MSSQL_SetMixedModeAuth(LPCSTR connectionString);
/* 16: 1 when the server accepts SQL Server logins (also when it can't be asked), else 0. */
BOOL WINAPI MSSQL_MixedModeAvailable(LPCSTR connectionString);

#ifdef __cplusplus
}
#endif
