#pragma once

#include "core/arguments.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orv::trigger {

// The facts a scan request carries, already converted to the system's ANSI code page.
// A value that could not be had is nullopt and its key is left out; the domain always has one.
struct ScanFacts {
    std::optional<std::string> computer;
    std::string domain;
    std::optional<std::string> userDomain;
    std::optional<std::string> user;
    std::optional<std::string> site;
};

inline constexpr std::uint16_t kDefaultPort = 9524;
inline constexpr std::string_view kUnknownDomain = "unknown";

// The service takes a request on when it answers with a 2xx status.
constexpr bool isSuccessStatus(long status)
{
    return status >= 200 && status <= 299;
}

// Bounds on the one request, so that a logon script never hangs on an unreachable service:
// connecting may take 5 s, and the whole request (name lookup, connecting, sending, waiting for
// and reading the answer) 10 s, however slowly the other side answers.
inline constexpr std::chrono::seconds kConnectTimeout{5};
inline constexpr std::chrono::seconds kRequestTimeout{10};

// What became of one request.
struct RequestOutcome {
    enum class Kind {
        Answered,   // with status
        Refused,    // nothing listened on the port
        TimedOut,   // no connection or no whole answer before the deadline
        Unresolved, // the server's name is unknown
        Failed,     // any other failure to connect, send or read
    };
    Kind kind = Kind::Failed;
    long status = 0;

    bool succeeded() const { return kind == Kind::Answered && isSuccessStatus(status); }
};

// Why the request failed, in a sentence an administrator can act on; empty for a success.
std::string failureReason(const RequestOutcome& outcome);

// Percent-encodes one value byte by byte: letters, digits and ! $ ' ( ) * - . @ _ stay, a blank
// becomes '+', every other byte becomes %XX with upper-case hexadecimal digits.
std::string encodeQueryValue(std::string_view bytes);

// The request URL: http://server:port/normal?comp=..&domain=..&userdomain=..&user=..&site=..
std::string buildRequestUrl(std::string_view server, std::uint16_t port, const ScanFacts& facts);

// The usage text, its lines separated by the platform's line break.
std::string usageText();

// What the program needs from the system it runs on.
class TriggerPlatform {
public:
    virtual ~TriggerPlatform() = default;
    virtual ScanFacts gatherFacts() = 0;
    // Sends one GET; true when the service answered with a 2xx status.
    virtual bool sendRequest(const std::string& url) = 0;
    // Why the last request failed, for the failure's message; empty when it is not known.
    virtual std::string lastFailureReason() const { return {}; }
    virtual void showInformation(const std::string& text) = 0;
    virtual void showError(const std::string& text) = 0;
};

// The whole program after start-up: usage text, or one request and its optional outcome box,
// whose failure says why where that is known. A server argument that is not plainly a host, or a
// port argument that is not plainly a port, fails like an unreachable service, without a request.
// Nothing escapes; the exit status is always 0.
int runScanRequest(std::span<const std::string> arguments, TriggerPlatform& platform);

} // namespace orv::trigger
