/*
 * Asks SQL Servers about themselves and runs scripts on them, through sessions from the given
 * factory. probeServer reads one row of server properties into a PSQLServerInfo and shows a
 * failure in the error box; QuerySQLServerInfo and GetSQLEditionString build on it. The remaining
 * database functions open a session of their own and turn exceptions into false or a message text,
 * without an error box.
 */
#include "sqlserver/sqlprobes.h"

#include "core/script_splitter.h"
#include "sqlserver/probe_queries.h"
#include "text/ascii.h"
#include "text/trim.h"
#ifdef _WIN32
#include "win/text_conversion.h"
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orv::setup {
namespace {

// Takes the digits before the first dot: "10.50.1600.1" gives 10. A text without a dot, or with
// anything but a number before it, throws, so "10a.5" is refused rather than read as 10.
int majorVersionOf(const std::string& productVersion)
{
    const auto dot = productVersion.find('.');
    if (dot == std::string::npos)
        throw DatabaseError("'" + productVersion + "' is not a valid product version");
    int major = 0;
    const char* end = productVersion.data() + dot;
    const auto [stop, error] = std::from_chars(productVersion.data(), end, major);
    if (error != std::errc() || stop != end)
        throw DatabaseError("'" + productVersion.substr(0, dot) + "' is not a valid integer value");
    return major;
}

// Other versions give an empty name, not an error; the number itself is still there in
// MajorVersion.
std::string versionNameOf(int majorVersion)
{
    switch (majorVersion) {
    case 7: return "SQL Server 7";
    case 8: return "SQL Server 2000";
    case 9: return "SQL Server 2005";
    case 10: return "SQL Server 2008";
    default: return {};
    }
}

std::string readScriptFile(const std::string& path)
{
    // Building the path from char8_t makes the library read it as UTF-8, whatever the system's
    // code page is.
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw std::runtime_error("Cannot open file \"" + path + "\". " + std::strerror(errno));
    std::ostringstream text;
    text << stream.rdbuf();
#ifdef _WIN32
    // Script files are 8-bit text in the system's code page.
    return win::wideToUtf8(win::ansiToWide(text.str()));
#else
    return text.str();
#endif
}

// One line without surrounding blanks or control characters, as the installer shows it.
std::string flattened(std::string_view text)
{
    // Trimming comes first, so that a final line break disappears instead of turning into a blank.
    // Inside the text each CR and LF becomes a blank of its own: "a\r\nb" ends up with two blanks
    // between the letters.
    std::string line(trimBlanksAndControls(text));
    std::ranges::replace_if(
        line, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

} // namespace

// Returns nullopt for a failed probe, which callers need when they must tell "no answer" from an
// answer. The failure has been shown by then, so they needn't report it again.
std::optional<PSQLServerInfo> probeServer(const std::string& connectionString, SessionFactory& sessions,
                                          ErrorBox& errors)
{
    try {
        const auto session = sessions.openWhole(connectionString);
        const auto row = session->queryFirstRow(probe_queries::kServerProperties);
        if (!row)
            throw DatabaseError("The server returned no properties");
        PSQLServerInfo info;
        info.ProductVersion = row->text("pVersion");
        info.ProductLevel = row->text("pLevel");
        info.Edition = row->text("pEdition");
        // A default instance has no name and the server reports NULL, for which text() would throw
        // and fail the whole probe.
        info.InstanceName = row->isNull("pInstance") ? std::string() : row->text("pInstance");
        info.MachineName = row->text("pMachineName");
        info.ServerName = row->text("pServerName");
        // A version that can't be parsed throws here, and the probe then counts as failed although
        // the other fields were read.
        info.MajorVersion = majorVersionOf(info.ProductVersion);
        info.VersionName = versionNameOf(info.MajorVersion);
        // A server that does not say is not known to refuse SQL Server logins.
        info.WindowsAuthOnly = !row->isNull("pWinOnly") && row->integer("pWinOnly") == 1;
        return info;
    } catch (const std::exception& failure) {
        errors.showError(std::string("Error while trying to get SQL Edition.\n\rReason : ") + failure.what());
    } catch (...) {
        errors.showError("Error while trying to get SQL Edition.\n\rReason : unknown failure");
    }
    return std::nullopt;
}

// A failed probe becomes a default PSQLServerInfo, which hides the failure from the caller; use
// probeServer where the difference matters.
PSQLServerInfo QuerySQLServerInfo(const std::string& connectionString, SessionFactory& sessions, ErrorBox& errors)
{
    return probeServer(connectionString, sessions, errors).value_or(PSQLServerInfo{});
}

std::string GetSQLEditionString(const std::string& connectionString, SessionFactory& sessions, ErrorBox& errors)
{
    try {
        const PSQLServerInfo info = QuerySQLServerInfo(connectionString, sessions, errors);
        // After a failed probe the four fields are empty and only the separators remain: "   ver.
        // ". A full answer reads like "SQL Server 2005 Express Edition SP2 ver. 9.00.3042.00".
        return info.VersionName + " " + info.Edition + " " + info.ProductLevel + " ver. " + info.ProductVersion;
    } catch (...) {
        return "Unknown";
    }
}

// False means either that there is no such database or that the server couldn't be asked; the
// caller can't tell which.
bool DatabaseExists(const std::string& connectionString, const std::string& databaseName, SessionFactory& sessions)
{
    try {
        const auto session = sessions.openWhole(connectionString);
        const std::array parameters{databaseName};
        // The row's presence is the answer. The name is bound as a parameter, so quotes in it need
        // no escaping.
        return session->queryFirstRow(probe_queries::kDatabaseExists, parameters).has_value();
    } catch (...) {
        return false;
    }
}

bool SQLSysAdminRights(const std::string& connectionString, SessionFactory& sessions)
{
    try {
        const auto session = sessions.openWhole(connectionString);
        const auto row = session->queryFirstRow(probe_queries::kCurrentUser);
        if (!row)
            return false;
        // A NULL user makes text() throw, which ends as false below.
        return equalsIgnoringAsciiCase(row->text("CUser"), "dbo");
    } catch (...) {
        return false;
    }
}

// Finds the first place where the key occurs, with upper and lower case distinguished, skips one
// character for the "=" and reads up to the next ";" or the end. In "Data Source=srv;User ID=sa"
// the key "Data Source" is found at 0, so the value runs from 12 up to 15: "srv". A missing key
// gives an empty string.
std::string GetConnectionStringValue(const std::string& connectionString, const std::string& key)
{
    const auto found = connectionString.find(key);
    if (found == std::string::npos || key.empty())
        return {};
    // The cap covers a string that ends right after the key, without "=": the start would lie one
    // past the end and substr would throw, whereas now the value is empty.
    const auto valueStart = std::min(connectionString.size(), found + key.size() + 1);
    const auto valueEnd = connectionString.find(';', valueStart);
    return connectionString.substr(valueStart,
                                   valueEnd == std::string::npos ? std::string::npos : valueEnd - valueStart);
}

std::string ExecuteSQLScript(const std::string& connectionString, const std::string& scriptOrPath, bool scriptIsFile,
                             bool useConnectionStringWhole, SessionFactory& sessions)
{
    try {
        const std::string server = GetConnectionStringValue(connectionString, "Data Source");
        // Without a User ID this is empty, which OdbcSessionFactory::openByParts takes as a
        // request for Windows authentication.
        const std::string userId = GetConnectionStringValue(connectionString, "User ID");
        const std::string password = GetConnectionStringValue(connectionString, "Password");
        const std::string database = GetConnectionStringValue(connectionString, "Initial Catalog");
        // The file is read before connecting: a missing script never opens a connection.
        const std::string script = scriptIsFile ? readScriptFile(scriptOrPath) : scriptOrPath;
        const auto session = useConnectionStringWhole ? sessions.openWhole(connectionString)
                                                      : sessions.openByParts(server, database, userId, password);
        // One session runs the whole script, so what a statement sets up on the connection, such
        // as a temporary table, is there for the next. The first failure throws and skips the
        // rest; nothing here rolls back the statements before it. The pieces are views, so script
        // must stay alive and unchanged during the loop.
        for (const std::string_view statement : splitAtGo(script))
            session->execute(statement);
        return "OK.";
    } catch (const std::exception& failure) {
        // The installer tells success from failure by the text: an empty one would read as neither.
        std::string message = flattened(failure.what());
        return message.empty() ? kUnknownFailure : message;
    } catch (...) {
        return kUnknownFailure;
    }
}

} // namespace orv::setup
