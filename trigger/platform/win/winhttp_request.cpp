#include "platform/http_request.h"

#include "core/scan_request.h"
#include "program_version.h"
#include "win/text_conversion.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace orv::trigger {
namespace {

using Clock = std::chrono::steady_clock;

struct InternetHandleCloser {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

struct KernelHandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using KernelHandle = std::unique_ptr<void, KernelHandleCloser>;

DWORD milliseconds(std::chrono::milliseconds span)
{
    return span.count() > 0 ? static_cast<DWORD>(span.count()) : 0;
}

RequestOutcome outcomeOfError(DWORD error)
{
    using Kind = RequestOutcome::Kind;
    switch (error) {
    case ERROR_WINHTTP_CANNOT_CONNECT: return {Kind::Refused};
    case ERROR_WINHTTP_TIMEOUT: return {Kind::TimedOut};
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return {Kind::Unresolved};
    default: return {Kind::Failed};
    }
}

// The request runs in WinHTTP's asynchronous mode, so that each step is waited for only until the
// deadline, however long WinHTTP itself would wait for a server that answers a byte at a time.
// WinHTTP reports each step on a thread of its own, and the request handle's last report may come
// after the caller gave up: the handle keeps its own reference to this object from the moment it
// carries it until that last report.
class AsyncExchange {
public:
    // Points the request's reports at this object; false when WinHTTP refuses.
    static bool attach(const std::shared_ptr<AsyncExchange>& exchange, HINTERNET request)
    {
        constexpr DWORD kReports = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES;
        if (WinHttpSetStatusCallback(request, &AsyncExchange::report, kReports, 0) == WINHTTP_INVALID_STATUS_CALLBACK)
            return false;
        auto handleReference = std::make_unique<std::shared_ptr<AsyncExchange>>(exchange);
        DWORD_PTR context = reinterpret_cast<DWORD_PTR>(handleReference.get());
        if (!WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context))
            return false;
        handleReference.release(); // now the handle's, until WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING
        exchange->m_context = context;
        return true;
    }

    // The value WinHttpSendRequest must pass on, or it would replace the one attach() set.
    DWORD_PTR context() const { return m_context; }

    // Waits until the step started last ends. Its length (the bytes available or read, for those
    // steps) when it ended as expected; nothing when it failed or the deadline came first.
    std::optional<DWORD> awaitStep(DWORD expectedReport, Clock::time_point deadline)
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        m_deadlinePassed = WaitForSingleObject(m_stepEnded.get(), milliseconds(left)) != WAIT_OBJECT_0;
        if (m_deadlinePassed || m_lastReport.load() != expectedReport)
            return std::nullopt;
        return m_lastLength.load();
    }

    // What ended the exchange when the last step did not end as expected.
    RequestOutcome failure() const
    {
        if (m_deadlinePassed)
            return {RequestOutcome::Kind::TimedOut};
        return outcomeOfError(m_lastReport.load() == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR ? m_lastError.load() : 0);
    }

    char buffer[8192];

private:
    static void CALLBACK report(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD length)
    {
        auto* handleReference = reinterpret_cast<std::shared_ptr<AsyncExchange>*>(context);
        if (!handleReference)
            return;
        switch (status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: (*handleReference)->stepEnded(status, length); break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            (*handleReference)->m_lastError = static_cast<const WINHTTP_ASYNC_RESULT*>(information)->dwError;
            (*handleReference)->stepEnded(status, length);
            break;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            (*handleReference)->stepEnded(status, *static_cast<DWORD*>(information));
            break;
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: delete handleReference; break;
        default: break;
        }
    }

    void stepEnded(DWORD status, DWORD length)
    {
        m_lastReport = status;
        m_lastLength = length;
        SetEvent(m_stepEnded.get());
    }

    KernelHandle m_stepEnded{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::atomic<DWORD> m_lastReport{0};
    std::atomic<DWORD> m_lastLength{0};
    std::atomic<DWORD> m_lastError{0};
    bool m_deadlinePassed = false;
    DWORD_PTR m_context = 0;
};

// Reads and discards the body; false when a step fails or the deadline comes first. Each read asks
// only for what has arrived: with part of the body at hand, Wine's WinHTTP reads at once in the
// caller's thread and waits there until the whole buffer is filled, a byte every few seconds
// from a slow service, past any deadline.
bool drainBody(HINTERNET request, AsyncExchange& exchange, Clock::time_point deadline)
{
    for (;;) {
        if (!WinHttpQueryDataAvailable(request, nullptr))
            return false;
        const auto available = exchange.awaitStep(WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE, deadline);
        if (!available)
            return false;
        if (*available == 0)
            return true;
        const DWORD wanted = std::min<DWORD>(*available, sizeof exchange.buffer);
        if (!WinHttpReadData(request, exchange.buffer, wanted, nullptr)
            || !exchange.awaitStep(WINHTTP_CALLBACK_STATUS_READ_COMPLETE, deadline))
            return false;
    }
}

} // namespace

RequestOutcome httpGet(const std::string& url)
{
    const Clock::time_point deadline = Clock::now() + kRequestTimeout;
    const std::wstring wideUrl = win::utf8ToWide(url);

    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wideUrl.c_str(), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTP)
        return {RequestOutcome::Kind::Failed};
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    const std::wstring pathAndQuery = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength)
                                      + std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    const InternetHandle session(WinHttpOpen(L"orvtrigger/" ORV_RELEASE_VERSION, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session)
        return outcomeOfError(GetLastError());
    const auto connectLimit = static_cast<int>(milliseconds(kConnectTimeout));
    const auto requestLimit = static_cast<int>(milliseconds(kRequestTimeout));
    if (!WinHttpSetTimeouts(session.get(), connectLimit, connectLimit, requestLimit, requestLimit))
        return outcomeOfError(GetLastError());
    const InternetHandle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection)
        return outcomeOfError(GetLastError());
    // The query is encoded already: WinHTTP must send it byte for byte.
    const InternetHandle request(WinHttpOpenRequest(connection.get(), L"GET", pathAndQuery.c_str(), nullptr,
                                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                    WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY));
    if (!request)
        return outcomeOfError(GetLastError());
    DWORD disableRedirects = WINHTTP_DISABLE_REDIRECTS;
    if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disableRedirects, sizeof disableRedirects))
        return outcomeOfError(GetLastError());

    // Closing the request handle, on every way out, abandons whatever step is still under way.
    const auto exchange = std::make_shared<AsyncExchange>();
    if (!AsyncExchange::attach(exchange, request.get()))
        return outcomeOfError(GetLastError());
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                            exchange->context()))
        return outcomeOfError(GetLastError());
    if (!exchange->awaitStep(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, deadline))
        return exchange->failure();
    if (!WinHttpReceiveResponse(request.get(), nullptr))
        return outcomeOfError(GetLastError());
    if (!exchange->awaitStep(WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE, deadline))
        return exchange->failure();

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return outcomeOfError(GetLastError());
    if (!drainBody(request.get(), *exchange, deadline))
        return exchange->failure();
    return {RequestOutcome::Kind::Answered, static_cast<long>(status)};
}

} // namespace orv::trigger
