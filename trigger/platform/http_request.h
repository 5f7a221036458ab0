#pragma once

#include "core/scan_request.h"

#include <string>

namespace orv::trigger {

// One HTTP/1.1 GET of url, redirects not followed, the reply read completely and discarded,
// bounded by kConnectTimeout and kRequestTimeout: what became of it.
RequestOutcome httpGet(const std::string& url);

// The same; true exactly for a 2xx status.
inline bool sendHttpGet(const std::string& url)
{
    return httpGet(url).succeeded();
}

} // namespace orv::trigger
