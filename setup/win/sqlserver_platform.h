#pragma once

#include "sqlserver/mixedmode.h"

namespace orv::setup {

// The error box of the SQL Server exports: modal, titled "Error", one OK button.
class MessageErrorBox final : public ErrorBox {
public:
    void showError(const std::string& text) override;
};

// Real waits, and service restarts through TServiceManager.
class WindowsMixedModePlatform final : public MixedModePlatform {
public:
    void wait(std::chrono::milliseconds duration) override;
    void restartService(const std::string& machineName, const std::string& serviceName) override;
};

} // namespace orv::setup
