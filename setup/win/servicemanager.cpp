/*
 * Controls one Windows service through two handles kept in the object: ConnectManager must succeed
 * before OpenServiceByName, and that before the stop, start and state calls, which otherwise
 * return false or 0.
 */
#include "win/servicemanager.h"

#include "win/text_conversion.h"

namespace orv::setup {

bool TServiceManager::ConnectManager(const std::string& machineName, const char* databaseName,
                                     unsigned long desiredAccess)
{
    const std::wstring machine = win::utf8ToWide(machineName);
    const std::wstring database = databaseName ? win::utf8ToWide(databaseName) : std::wstring();
    // A null databaseName is passed on as null, which selects the active services database.
    m_manager.reset(OpenSCManagerW(machine.c_str(), databaseName ? database.c_str() : nullptr, desiredAccess));
    return m_manager != nullptr;
}

bool TServiceManager::OpenServiceByName(const std::string& serviceName)
{
    constexpr DWORD kAllAccess = 0xF01FF;
    if (!m_manager)
        return false;
    m_service.reset(OpenServiceW(m_manager.get(), win::utf8ToWide(serviceName).c_str(), kAllAccess));
    return m_service != nullptr;
}

// True means that the stop request was accepted, not that the service has stopped; IsStopped tells
// when it has.
bool TServiceManager::SendStop()
{
    SERVICE_STATUS status{};
    return m_service && ControlService(m_service.get(), SERVICE_CONTROL_STOP, &status);
}

bool TServiceManager::SendStart()
{
    return m_service && StartServiceW(m_service.get(), 0, nullptr);
}

unsigned long TServiceManager::QueryState()
{
    SERVICE_STATUS status{};
    // 0 lies below SERVICE_STOPPED, which is 1, so after a failed query IsStopped and IsRunning
    // are both false.
    if (!m_service || !QueryServiceStatus(m_service.get(), &status))
        return 0;
    return status.dwCurrentState;
}

} // namespace orv::setup
