#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace orv::setup {

// The service control manager of one machine and one of its services, each handle closed
// when the object goes.
class TServiceManager {
public:
    bool ConnectManager(const std::string& machineName, const char* databaseName, unsigned long desiredAccess);
    bool OpenServiceByName(const std::string& serviceName);
    bool SendStop();
    bool SendStart();
    // The service's current state as Windows numbers it (SERVICE_RUNNING is 4); 0 when it
    // can't be read.
    unsigned long QueryState();
    bool IsStopped() { return QueryState() == SERVICE_STOPPED; }
    bool IsRunning() { return QueryState() == SERVICE_RUNNING; }

private:
    struct HandleCloser {
        void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
    };
    using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, HandleCloser>;

    ServiceHandle m_manager;
    ServiceHandle m_service;
};

} // namespace orv::setup
