// The exports of orvsetup. Each one turns every failure into its documented result, so that
// nothing ever escapes into the installer; string results live in one buffer per export and
// thread, so that calls on other threads never replace or free a text still being read.

#include "orvsetup.h"

#include "core/os_edition.h"
#include "core/version_resource.h"
#include "core/web_sites.h"
#include "odbc/odbc_session_factory.h"
#include "sqlserver/mixedmode.h"
#include "sqlserver/sqlprobes.h"
#include "win/FileVersionInfo.h"
#include "win/accounts.h"
#include "win/iis_web_server.h"
#include "win/install_log_file.h"
#include "win/os_version.h"
#include "win/sql_servers.h"
#include "win/sqlserver_platform.h"
#include "win/text_conversion.h"

#include <string>

namespace {

// Runs work for a string export and keeps its text in the export's buffer, one per thread, which
// lasts until the thread's next call; on any failure the fixed text, which outlives every call, is
// returned instead. The buffers are never freed: MinGW's emulated thread-local storage frees a
// thread's variables before it runs their destructors, so a thread-local std::string would be
// destroyed from freed memory as its thread ends (NSIS ends the thread that runs its sections).
template <typename Work>
LPCSTR stringResult(std::string& buffer, LPCSTR onFailure, Work work) noexcept
{
    try {
        buffer = work();
        return buffer.c_str();
    } catch (...) {
        return onFailure;
    }
}

template <typename Work>
INT integerResult(INT onFailure, Work work) noexcept
{
    try {
        return work();
    } catch (...) {
        return onFailure;
    }
}

std::string orEmpty(LPCSTR text)
{
    return text ? text : "";
}

// The SQL Server side works in UTF-8; the installer speaks the ANSI code page.
std::string utf8FromAnsi(LPCSTR text)
{
    return orv::win::wideToUtf8(orv::win::ansiToWide(orEmpty(text)));
}
std::string ansiFromUtf8(const std::string& text)
{
    return orv::win::wideToAnsi(orv::win::utf8ToWide(text)).value();
}

// A flag argument: only its low byte counts.
bool flagSet(BOOL flag)
{
    return (static_cast<unsigned>(flag) & 0xFFu) != 0;
}

// The error box of the SQL exports. A silent installer has nobody to press OK: it names its log
// in ORVSETUP_ERROR_LOG, and the reason goes there as one entry instead of into a box, in UTF-8
// as the installer writes its own entries, at a path that may hold any character.
class InstallerErrorBox final : public orv::setup::ErrorBox {
public:
    void showError(const std::string& text) override
    {
        std::wstring log(MAX_PATH, L'\0');
        DWORD length = GetEnvironmentVariableW(L"ORVSETUP_ERROR_LOG", log.data(), MAX_PATH);
        if (length >= MAX_PATH) {
            log.resize(length);
            length = GetEnvironmentVariableW(L"ORVSETUP_ERROR_LOG", log.data(), length);
        }
        if (length == 0 || length >= log.size()) {
            m_box.showError(text);
            return;
        }
        log.resize(length);
        std::string line;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n')
                line += text[i];
            else if (i == 0 || (text[i - 1] != '\r' && text[i - 1] != '\n'))
                line += ' ';
        }
        orv::setup::appendUtf8InstallLogEntry(log.c_str(), line);
    }

private:
    orv::setup::MessageErrorBox m_box;
};

} // namespace

using namespace orv::setup;

LPCSTR WINAPI GetNTDomainname(void)
{
    thread_local std::string& result = *new std::string;
    return stringResult(result, "", [] { return ntDomainName(); });
}

LPCSTR WINAPI GetFileProductVersion(LPCSTR filePath)
{
    thread_local std::string& result = *new std::string;
    return stringResult(result, "", [&] { return TVersionInfo(orEmpty(filePath).c_str()).value(kProductVersionKey); });
}

INT WINAPI GetWebSiteTCPPort(INT siteNumber)
{
    return integerResult(kDefaultHttpPort, [&] {
        IisWebServerHost host;
        return webSiteTcpPort(host, siteNumber);
    });
}

INT WINAPI CheckDefaultWebSite(void)
{
    return integerResult(0, [] {
        IisWebServerHost host;
        return findOrCreateDefaultSite(host);
    });
}

LPCSTR WINAPI GetOSEditionString(void)
{
    thread_local std::string& result = *new std::string;
    return stringResult(result, kUnknownOs, [] { return OsEditionString(); });
}

LPCSTR WINAPI GetCurrentUserAndDomain(void)
{
    thread_local std::string& result = *new std::string;
    return stringResult(result, "Unknown", [] { return currentUserAndDomain(); });
}

INT WINAPI LogInstallToFile(LPCSTR filePath, LPCSTR text)
{
    constexpr INT kWritten = -1;
    return integerResult(0, [&] { return filePath && appendInstallLogEntry(filePath, orEmpty(text)) ? kWritten : 0; });
}

INT WINAPI CheckNTUser(LPCSTR user, LPCSTR domain, LPCSTR password)
{
    constexpr auto kLogonFailed = static_cast<INT>(AccountCheck::LogonFailed);
    return integerResult(kLogonFailed, [&] { return static_cast<INT>(checkNtUser(user, domain, password)); });
}

LPCSTR WINAPI ListAvailableSQLServers(void)
{
    thread_local std::string& result = *new std::string;
    return stringResult(result, "", [] { return listAvailableSqlServers(); });
}

BOOL WINAPI Grant_LogonAsAService(LPCSTR computerName, LPCSTR accountName)
{
    return integerResult(
        FALSE, [&] { return grantLogonAsAService(orEmpty(computerName), orEmpty(accountName)) ? TRUE : FALSE; });
}

BOOL WINAPI DatabaseExists(LPCSTR connectionString, LPCSTR databaseName)
{
    return integerResult(FALSE, [&] {
        OdbcSessionFactory sessions;
        return orv::setup::DatabaseExists(utf8FromAnsi(connectionString), utf8FromAnsi(databaseName), sessions) ? TRUE
                                                                                                                : FALSE;
    });
}

BOOL WINAPI SQLSysAdminRights(LPCSTR connectionString)
{
    return integerResult(FALSE, [&] {
        OdbcSessionFactory sessions;
        return orv::setup::SQLSysAdminRights(utf8FromAnsi(connectionString), sessions) ? TRUE : FALSE;
    });
}

LPCSTR WINAPI GetSQLEditionString(LPCSTR connectionString)
{
    thread_local std::string& result = *new std::string;
    return stringResult(result, "Unknown", [&] {
        OdbcSessionFactory sessions;
        InstallerErrorBox errors;
        return ansiFromUtf8(orv::setup::GetSQLEditionString(utf8FromAnsi(connectionString), sessions, errors));
    });
}

LPCSTR WINAPI ExecuteSQLScript(LPCSTR connectionString, LPCSTR scriptOrPath, BOOL scriptIsFile,
                               BOOL useConnectionStringWhole)
{
    thread_local std::string& result = *new std::string;
    return stringResult(result, kUnknownFailure, [&] {
        OdbcSessionFactory sessions;
        return ansiFromUtf8(orv::setup::ExecuteSQLScript(utf8FromAnsi(connectionString), utf8FromAnsi(scriptOrPath),
                                                         flagSet(scriptIsFile), flagSet(useConnectionStringWhole),
                                                         sessions));
    });
}

BOOL WINAPI MSSQL_SetMixedModeAuth(LPCSTR connectionString)
{
    return integerResult(FALSE, [&] {
        OdbcSessionFactory sessions;
        InstallerErrorBox errors;
        WindowsMixedModePlatform platform;
        return orv::setup::MSSQL_SetMixedModeAuth(utf8FromAnsi(connectionString), sessions, errors, platform) ? TRUE
                                                                                                              : FALSE;
    });
}

BOOL WINAPI MSSQL_MixedModeAvailable(LPCSTR connectionString)
{
    return integerResult(TRUE, [&] {
        OdbcSessionFactory sessions;
        InstallerErrorBox errors;
        return orv::setup::MSSQL_MixedModeAvailable(utf8FromAnsi(connectionString), sessions, errors) ? TRUE : FALSE;
    });
}
