#pragma once

#include "sqlserver/sqlprobes.h"

#include <chrono>
#include <string>

namespace orv::setup {

// Where a server keeps its LoginMode value, and the service that runs it.
struct ServerSettingsLocation {
    std::string settingsKey; // below HKEY_LOCAL_MACHINE of the server's machine
    std::string serviceName;

    bool operator==(const ServerSettingsLocation&) const = default;
};

// The location for a probed server; instanceId is only used for a named instance.
ServerSettingsLocation settingsLocation(const PSQLServerInfo& info, const std::string& instanceId);

// What the switch needs from the machine it runs on, besides the database.
class MixedModePlatform {
public:
    virtual ~MixedModePlatform() = default;
    virtual void wait(std::chrono::milliseconds duration) = 0;
    // Stops and restarts the service through the service control manager of the machine;
    // failures are ignored.
    virtual void restartService(const std::string& machineName, const std::string& serviceName) = 0;
};

// True when the server accepts SQL Server logins; a failed probe counts as true.
bool MSSQL_MixedModeAvailable(const std::string& connectionString, SessionFactory& sessions, ErrorBox& errors);

// Writes LoginMode 2 through the server, restarts it and reports whether it now accepts SQL
// Server logins. The server's command-shell settings are put back as they were.
bool MSSQL_SetMixedModeAuth(const std::string& connectionString, SessionFactory& sessions, ErrorBox& errors,
                            MixedModePlatform& platform);

// Stop and start rounds through a service manager with the operations of TServiceManager.
template <typename ServiceManager>
void restartThroughServiceControl(ServiceManager& manager, const std::string& machineName,
                                  const std::string& serviceName, MixedModePlatform& platform)
{
    constexpr unsigned long kManagerAllAccess = 0xF003F;
    constexpr int kRounds = 20;
    constexpr std::chrono::milliseconds kPause{500};
    if (!manager.ConnectManager(machineName, nullptr, kManagerAllAccess) || !manager.OpenServiceByName(serviceName))
        return;
    for (int round = 0; round < kRounds; ++round) {
        manager.SendStop();
        platform.wait(kPause);
        if (manager.IsStopped())
            break;
    }
    platform.wait(kPause);
    for (int round = 0; round < kRounds; ++round) {
        manager.SendStart();
        platform.wait(kPause);
        if (manager.IsRunning())
            break;
    }
}

} // namespace orv::setup
