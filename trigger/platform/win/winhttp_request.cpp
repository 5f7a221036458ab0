#include "platform/http_request.h"

#include "core/scan_request.h"
#include "program_version.h"
#include "win/text_conversion.h"

#include <windows.h>
#include <winhttp.h>

#include <memory>

namespace orv::trigger {
namespace {

struct InternetHandleCloser {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

int milliseconds(std::chrono::seconds limit)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count());
}

// Reads and discards the body; false when a read fails or the whole request ran out of time.
bool drainBody(HINTERNET request, ULONGLONG deadline)
{
    char buffer[8192];
    for (;;) {
        DWORD read = 0;
        if (!WinHttpReadData(request, buffer, sizeof buffer, &read))
            return false;
        if (read == 0)
            return true;
        if (GetTickCount64() > deadline)
            return false;
    }
}

} // namespace

bool sendHttpGet(const std::string& url)
{
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(milliseconds(kRequestTimeout));
    const std::wstring wideUrl = win::utf8ToWide(url);

    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wideUrl.c_str(), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTP)
        return false;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    const std::wstring pathAndQuery = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength)
        + std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    const InternetHandle session(WinHttpOpen(L"orvtrigger/" ORV_RELEASE_VERSION, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session)
        return false;
    const int connectLimit = milliseconds(kConnectTimeout);
    const int requestLimit = milliseconds(kRequestTimeout);
    if (!WinHttpSetTimeouts(session.get(), connectLimit, connectLimit, requestLimit, requestLimit))
        return false;
    const InternetHandle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection)
        return false;
    // The query is encoded already: WinHTTP must send it byte for byte.
    const InternetHandle request(WinHttpOpenRequest(connection.get(), L"GET", pathAndQuery.c_str(), nullptr,
                                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                    WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY));
    if (!request)
        return false;
    DWORD disableRedirects = WINHTTP_DISABLE_REDIRECTS;
    DWORD responseLimit = static_cast<DWORD>(requestLimit);
    if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disableRedirects, sizeof disableRedirects)
        || !WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseLimit,
                             sizeof responseLimit))
        return false;
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)
        || !WinHttpReceiveResponse(request.get(), nullptr))
        return false;

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return false;
    return drainBody(request.get(), deadline) && isSuccessStatus(static_cast<long>(status));
}

} // namespace orv::trigger
