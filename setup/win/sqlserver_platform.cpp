/*
 * Puts Windows calls behind the two interfaces through which the SQL Server code shows errors,
 * waits and restarts services.
 */
#include "win/sqlserver_platform.h"

#include "win/servicemanager.h"
#include "win/text_conversion.h"

#include <windows.h>

namespace orv::setup {

void MessageErrorBox::showError(const std::string& text)
{
    MessageBoxW(nullptr, win::utf8ToWide(text).c_str(), L"Error", MB_OK | MB_ICONERROR);
}

void WindowsMixedModePlatform::wait(std::chrono::milliseconds duration)
{
    Sleep(static_cast<DWORD>(duration.count()));
}

void WindowsMixedModePlatform::restartService(const std::string& machineName, const std::string& serviceName)
{
    // Local to this call, so its handles are closed on return, also when the restart throws.
    TServiceManager manager;
    restartThroughServiceControl(manager, machineName, serviceName, *this);
}

} // namespace orv::setup
