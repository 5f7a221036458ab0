#pragma once

#include <string>

namespace orv::trigger {

// One HTTP/1.1 GET of url, redirects not followed, the reply read completely and discarded,
// bounded by kConnectTimeout and kRequestTimeout. True exactly for a 2xx status.
bool sendHttpGet(const std::string& url);

} // namespace orv::trigger
