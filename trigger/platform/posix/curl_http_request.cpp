#include "platform/http_request.h"

#include "core/scan_request.h"
#include "program_version.h"

#include <curl/curl.h>

#include <cerrno>
#include <memory>

namespace orv::trigger {
namespace {

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// libcurl treats any count other than the full one as a write error and aborts the transfer.
// Without this callback it would write the body to standard output.
std::size_t discardBody(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

// libcurl reads these options as long from a variable argument list, so the type must match
// exactly; 5 s becomes 5000.
long milliseconds(std::chrono::seconds limit)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count());
}

} // namespace

RequestOutcome httpGet(const std::string& url)
{
    using Kind = RequestOutcome::Kind;
    const std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl)
        return {Kind::Failed};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "orvtrigger/" ORV_RELEASE_VERSION);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(kConnectTimeout));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, milliseconds(kRequestTimeout));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &discardBody);
    switch (curl_easy_perform(handle)) {
    case CURLE_OK: {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        return {Kind::Answered, status};
    }
    case CURLE_COULDNT_RESOLVE_HOST: return {Kind::Unresolved};
    case CURLE_OPERATION_TIMEDOUT: return {Kind::TimedOut};
    case CURLE_COULDNT_CONNECT: {
        long error = 0;
        curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &error);
        return {error == ECONNREFUSED ? Kind::Refused : Kind::Failed};
    }
    default: return {Kind::Failed};
    }
}

} // namespace orv::trigger
