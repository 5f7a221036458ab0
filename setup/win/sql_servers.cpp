#include "win/sql_servers.h"

#include "core/server_list.h"
#include "win/registry.h"
#include "win/text_conversion.h"

#include <windows.h>
#include <lm.h>

#include <memory>
#include <stdexcept>

namespace orv::setup {
namespace {

struct NetApiBufferRelease {
    void operator()(void* buffer) const noexcept { NetApiBufferFree(buffer); }
};

// A 32-bit library on 64-bit Windows sees the 32-bit registry view unless it asks for the
// other one, and SQL Server registers its instances in the view of its own bitness.
constexpr REGSAM kRegistryViews[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};

void addInstalledInstances(ServerList& list, REGSAM view)
{
    try {
        const auto instances = ReadMultiStringValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Microsoft SQL Server",
                                                    "InstalledInstances", view);
        for (const auto& instance : instances)
            list.addLocalInstance(GetLocalComputerName(), instance);
    } catch (...) {
        // What was read so far stays; the network may still name servers.
    }
}

void addAnnouncedServers(ServerList& list)
{
    LPBYTE raw = nullptr;
    DWORD read = 0;
    DWORD total = 0;
    // The entries are used whatever the status: with ERROR_MORE_DATA they are still valid.
    NetServerEnum(nullptr, 100, &raw, MAX_PREFERRED_LENGTH, &read, &total, SV_TYPE_SQLSERVER, nullptr, nullptr);
    const std::unique_ptr<void, NetApiBufferRelease> buffer(raw);
    if (!buffer)
        return;
    const auto* servers = reinterpret_cast<const SERVER_INFO_100*>(raw);
    for (DWORD i = 0; i < read; ++i) {
        if (!servers[i].sv100_name)
            continue;
        if (const auto name = win::wideToAnsi(servers[i].sv100_name))
            list.addNetworkServer(*name);
    }
}

} // namespace

std::string GetLocalComputerName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD length = sizeof name;
    if (!GetComputerNameA(name, &length))
        throw std::runtime_error("the computer name can't be read");
    return std::string(name, length);
}

std::string listAvailableSqlServers()
{
    ServerList list;
    for (const REGSAM view : kRegistryViews)
        addInstalledInstances(list, view);
    addAnnouncedServers(list);
    return list.text();
}

} // namespace orv::setup
