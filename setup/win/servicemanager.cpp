#include "win/servicemanager.h"

#include "win/text_conversion.h"

namespace orv::setup {

bool TServiceManager::ConnectManager(const std::string& machineName, const char* databaseName,
                                     unsigned long desiredAccess)
{
    const std::wstring machine = win::utf8ToWide(machineName);
    const std::wstring database = databaseName ? win::utf8ToWide(databaseName) : std::wstring();
    manager_.reset(OpenSCManagerW(machine.c_str(), databaseName ? database.c_str() : nullptr, desiredAccess));
    return manager_ != nullptr;
}

bool TServiceManager::OpenServiceByName(const std::string& serviceName)
{
    constexpr DWORD kAllAccess = 0xF01FF;
    if (!manager_)
        return false;
    service_.reset(OpenServiceW(manager_.get(), win::utf8ToWide(serviceName).c_str(), kAllAccess));
    return service_ != nullptr;
}

bool TServiceManager::SendStop()
{
    SERVICE_STATUS status{};
    return service_ && ControlService(service_.get(), SERVICE_CONTROL_STOP, &status);
}

bool TServiceManager::SendStart()
{
    return service_ && StartServiceW(service_.get(), 0, nullptr);
}

unsigned long TServiceManager::QueryState()
{
    SERVICE_STATUS status{};
    if (!service_ || !QueryServiceStatus(service_.get(), &status))
        return 0;
    return status.dwCurrentState;
}

} // namespace orv::setup
