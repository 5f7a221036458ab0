// A Windows service that stands in for SQL Server's own under Wine's service manager, so that
// MSSQL_SetMixedModeAuth's restart through the service control manager runs for real. It does
// nothing but note "started" and "stopped", a line each, in the file its command line names.

#include "win/handles.h"

#include <windows.h>

#include <fstream>
#include <string>

namespace {

std::string g_record;
orv::setup::UniqueHandle g_stopRequested;
SERVICE_STATUS_HANDLE g_status = nullptr;

void note(const char* event)
{
    std::ofstream(g_record, std::ios::app | std::ios::binary) << event << '\n';
}

void report(DWORD state)
{
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    SetServiceStatus(g_status, &status);
}

DWORD WINAPI control(DWORD code, DWORD, void*, void*)
{
    if (code == SERVICE_CONTROL_STOP) {
        SetEvent(g_stopRequested.get());
        return NO_ERROR;
    }
    return code == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI serviceMain(DWORD, wchar_t**)
{
    // The name is not used for a service that has its process to itself.
    g_status = RegisterServiceCtrlHandlerExW(L"", control, nullptr);
    if (!g_status)
        return;
    note("started");
    report(SERVICE_RUNNING);
    WaitForSingleObject(g_stopRequested.get(), INFINITE);
    // Noted first: the service manager may end the process once it reads "stopped".
    note("stopped");
    report(SERVICE_STOPPED);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    g_record = argv[1];
    g_stopRequested.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    wchar_t name[] = L"";
    const SERVICE_TABLE_ENTRYW services[] = {{name, serviceMain}, {nullptr, nullptr}};
    return g_stopRequested && StartServiceCtrlDispatcherW(services) ? 0 : 1;
}
