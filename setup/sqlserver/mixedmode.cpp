#include "sqlserver/mixedmode.h"

#include "sqlserver/probe_queries.h"
#include "text/trim.h"

#include <algorithm>
#include <array>
#include <optional>

namespace orv::setup {
namespace {

using namespace std::chrono_literals;

constexpr auto kAfterRestartBatch = 4000ms;
constexpr auto kBeforeReconnect = 500ms;
constexpr int kReconnectRounds = 30;

constexpr std::string_view kInstanceIdQuery =
    "DECLARE @InstID nvarchar(256); "
    "EXEC master..xp_regread N'HKEY_LOCAL_MACHINE', "
    "N'Software\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL\\', ?, @InstID OUTPUT; "
    "SELECT ISNULL(@InstID, ?) AS InstID";

constexpr std::string_view kLoginModeWrite =
    "EXEC master..xp_regwrite N'HKEY_LOCAL_MACHINE', ?, N'LoginMode', N'REG_DWORD', 2";

constexpr std::string_view kEnableCommandShell = "EXEC master.dbo.sp_configure 'show advanced options', 1 RECONFIGURE "
                                                 "EXEC master.dbo.sp_configure 'xp_cmdshell', 1 RECONFIGURE";

std::string upperAsciiLetters(std::string text)
{
    std::ranges::transform(text, text.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return text;
}

// A T-SQL string literal: embedded single quotes doubled.
std::string quoted(std::string_view text)
{
    std::string literal = "'";
    for (const char c : text) {
        literal += c;
        if (c == '\'')
            literal += '\'';
    }
    return literal + "'";
}

std::string commandShell(const std::string& commandLine)
{
    return "EXEC master..xp_cmdshell " + quoted(commandLine) + ", NO_OUTPUT\n";
}

// The service name goes into command lines that cmd.exe reads twice (the echo, then the file).
// No SQL Server instance name can hold what cmd.exe would act on, so such a name is refused
// rather than escaped for both readings.
void checkFitsCommandLine(const std::string& serviceName)
{
    const bool unsafe = std::ranges::any_of(serviceName, [](char c) {
        return std::string_view("%\"^&").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < ' ';
    });
    if (unsafe)
        throw DatabaseError("The service name " + serviceName + " cannot go into a command line");
}

// The batch that writes %SYSTEMROOT%\restartSQL.cmd on the server's machine and runs it.
std::string restartBatch(const std::string& serviceName)
{
    const std::string file = "%SYSTEMROOT%\\restartSQL.cmd";
    const std::string service = "\"" + serviceName + "\"";
    return commandShell("echo @Echo Off> " + file) + commandShell("echo net stop " + service + ">> " + file)
           + commandShell("echo net stop sqlbrowser>> " + file)
           + commandShell("echo net start " + service + ">> " + file)
           + commandShell("echo net start sqlbrowser>> " + file) + commandShell(file);
}

struct CommandShellSettings {
    long long showAdvancedOptions;
    long long commandShell;
};

std::optional<long long> configuredValue(DatabaseSession& session, const std::string& name)
{
    const std::array parameters{name};
    const auto row = session.queryFirstRow(probe_queries::kConfigurationValue, parameters);
    return row ? std::optional(row->integer("v")) : std::nullopt;
}

// The settings the restart turns on, as they were before; nullopt when they can't be read
// (a server without sys.configurations), and then nothing is put back.
std::optional<CommandShellSettings> readCommandShellSettings(DatabaseSession& session)
{
    try {
        const auto advanced = configuredValue(session, "show advanced options");
        const auto shell = configuredValue(session, "xp_cmdshell");
        if (advanced && shell)
            return CommandShellSettings{*advanced, *shell};
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Best effort, like the restart itself.
void restoreCommandShellSettings(DatabaseSession& session, const CommandShellSettings& settings)
{
    try {
        session.execute("EXEC master.dbo.sp_configure 'xp_cmdshell', " + std::to_string(settings.commandShell)
                        + " RECONFIGURE EXEC master.dbo.sp_configure 'show advanced options', "
                        + std::to_string(settings.showAdvancedOptions) + " RECONFIGURE");
    } catch (const std::exception&) {
    }
}

void restartThroughServer(DatabaseSession& session, const std::string& serviceName)
{
    try {
        session.execute(kEnableCommandShell);
        // Running the file stops the server, which breaks this connection: expected.
        session.execute(restartBatch(serviceName));
    } catch (const std::exception&) {
    }
}

// The first connection the server accepts within the reconnect rounds; null when it never does.
std::unique_ptr<DatabaseSession> waitForServer(const std::string& connectionString, SessionFactory& sessions,
                                               MixedModePlatform& platform)
{
    for (int round = 0; round < kReconnectRounds; ++round) {
        platform.wait(kBeforeReconnect);
        try {
            return sessions.openWhole(connectionString);
        } catch (const std::exception&) {
        }
    }
    return nullptr;
}

// A probe that could not reach the server counts as mixed mode.
bool acceptsSqlLogins(const std::optional<PSQLServerInfo>& probe)
{
    return !probe || !probe->WindowsAuthOnly;
}

} // namespace

ServerSettingsLocation settingsLocation(const PSQLServerInfo& info, const std::string& instanceId)
{
    if (!info.InstanceName.empty())
        return {"SOFTWARE\\Microsoft\\Microsoft SQL Server\\" + instanceId + "\\MSSQLServer",
                "MSSQL$" + upperAsciiLetters(info.InstanceName)};
    if (info.MajorVersion == 8)
        return {"SOFTWARE\\Microsoft\\MSSQLServer\\MSSQLServer", "MSSQLServer"};
    return {"SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer", "MSSQLServer"};
}

bool MSSQL_MixedModeAvailable(const std::string& connectionString, SessionFactory& sessions, ErrorBox& errors)
{
    try {
        return acceptsSqlLogins(probeServer(connectionString, sessions, errors));
    } catch (...) {
        return true;
    }
}

bool MSSQL_SetMixedModeAuth(const std::string& connectionString, SessionFactory& sessions, ErrorBox& errors,
                            MixedModePlatform& platform)
{
    const PSQLServerInfo info = QuerySQLServerInfo(connectionString, sessions, errors);
    ServerSettingsLocation location;
    std::optional<CommandShellSettings> previousSettings;
    try {
        const auto session = sessions.openWhole(connectionString);
        std::string instanceId;
        if (!info.InstanceName.empty()) {
            const std::string instanceName(trimBlanksAndControls(std::string_view(info.InstanceName)));
            const std::array parameters{instanceName, instanceName};
            const auto row = session->queryFirstRow(kInstanceIdQuery, parameters);
            if (!row)
                throw DatabaseError("The server did not return the instance id");
            instanceId = row->text("InstID");
        }
        location = settingsLocation(info, instanceId);
        checkFitsCommandLine(location.serviceName);
        const std::array parameters{location.settingsKey};
        session->execute(kLoginModeWrite, parameters);

        previousSettings = readCommandShellSettings(*session);
        restartThroughServer(*session, location.serviceName);
    } catch (const std::exception& failure) {
        errors.showError(std::string("Error while trying to set mixed mode authentication.\n\rReason : ")
                         + failure.what());
        return false;
    }

    // The command-shell settings go back as soon as the server is seen again, whichever restart
    // brought it back; a server that is not seen again costs no further login attempt.
    const auto restoreOnce = [&](DatabaseSession& session) {
        if (previousSettings)
            restoreCommandShellSettings(session, *previousSettings);
        previousSettings.reset();
    };
    const auto restoreIfReached = [&](const std::optional<PSQLServerInfo>& probe) {
        if (!probe || !previousSettings)
            return;
        try {
            restoreOnce(*sessions.openWhole(connectionString));
        } catch (const std::exception&) {
        }
    };

    platform.wait(kAfterRestartBatch);
    if (const auto session = waitForServer(connectionString, sessions, platform))
        restoreOnce(*session);

    const auto afterServerRestart = probeServer(connectionString, sessions, errors);
    restoreIfReached(afterServerRestart);
    if (acceptsSqlLogins(afterServerRestart))
        return true;
    try {
        platform.restartService(info.MachineName, location.serviceName);
    } catch (...) {
        // The second check below tells whether the server came back in mixed mode anyway.
    }
    const auto afterServiceRestart = probeServer(connectionString, sessions, errors);
    restoreIfReached(afterServiceRestart);
    return acceptsSqlLogins(afterServiceRestart);
}

} // namespace orv::setup
