#pragma once

#include "core/web_sites.h"

namespace orv::setup {

// The local web server through its directory-service provider, "IIS://localhost/W3SVC".
// The caller's thread must have initialised COM.
class IisWebServerHost final : public WebServerHost {
public:
    std::unique_ptr<WebService> bindWebService() override;
    bool directoryExists(const std::string& path) override;
};

} // namespace orv::setup
