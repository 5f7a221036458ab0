#include "core/scan_request.h"

#include "program_version.h"

#include <array>

namespace orv::trigger {
namespace {

bool isUnreserved(unsigned char byte)
{
    constexpr std::string_view kKept = "!$'()*-.@_";
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
           || kKept.find(static_cast<char>(byte)) != std::string_view::npos;
}

// The key brings its own "&" and "=", and only the value is encoded. An empty but present value
// still writes its key; nullopt writes nothing.
void appendKey(std::string& url, std::string_view key, const std::optional<std::string>& value)
{
    if (!value)
        return;
    url += key;
    url += encodeQueryValue(*value);
}

#ifdef _WIN32
constexpr std::string_view kLineBreak = "\r\n";
#else
constexpr std::string_view kLineBreak = "\n";
#endif

} // namespace

std::string encodeQueryValue(std::string_view bytes)
{
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    std::string encoded;
    // The worst case is three characters for each byte, so the text never has to grow in the loop.
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Plain char may be signed; without the cast a byte above 0x7F could give a negative index
        // into kHexDigits.
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            encoded += c;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            // The high half comes first: 0xE4 gives digits 14 and 4, so "%E4".
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

std::string buildRequestUrl(std::string_view server, std::uint16_t port, const ScanFacts& facts)
{
    std::string url = "http://";
    url += server;
    url += ':';
    url += std::to_string(port);
    url += "/normal?";
    appendKey(url, "comp=", facts.computer);
    appendKey(url, "&domain=", facts.domain);
    appendKey(url, "&userdomain=", facts.userDomain);
    appendKey(url, "&user=", facts.user);
    appendKey(url, "&site=", facts.site);
    return url;
}

std::string usageText()
{
    constexpr std::array<std::string_view, 13> kLines = {
        "Orvalis client " ORV_RELEASE_VERSION,
        "https://orvalis.example/",
        "",
        "Examples:",
        "------------",
        "orvtrigger \"servername\"",
        "Default port = 9524",
        "",
        "orvtrigger \"servername\" \"port\"",
        "orvtrigger \"servername\" /showresult",
        "",
        "use the /showresult switch for testing purposes.",
        "you will get a message back \"Succeeded\" or \"Failed\"",
    };
    // The first line is placed before the loop so that breaks stand only between lines, with none
    // at either end.
    std::string text(kLines.front());
    for (const auto line : std::span(kLines).subspan(1)) {
        text += kLineBreak;
        text += line;
    }
    return text;
}

std::string failureReason(const RequestOutcome& outcome)
{
    using Kind = RequestOutcome::Kind;
    switch (outcome.kind) {
    case Kind::Answered:
        if (outcome.succeeded())
            return {};
        return "The scanning service answered with HTTP status " + std::to_string(outcome.status)
               + ", which is no success.";
    case Kind::Refused:
        return "The server refused the connection: is the scanning service running there, and listening on "
               "this port?";
    case Kind::TimedOut:
        return "The server did not answer within " + std::to_string(kRequestTimeout.count())
               + " seconds: is it reachable, and is a firewall letting the port through?";
    case Kind::Unresolved: return "The server's name could not be resolved.";
    case Kind::Failed: break;
    }
    return "The request could not be sent, or its answer could not be read.";
}

int runScanRequest(std::span<const std::string> arguments, TriggerPlatform& platform)
{
    try {
        const auto parsed = parseArguments(arguments);
        if (!parsed) {
            platform.showInformation(usageText());
            return 0;
        }
        const auto host = urlHostOf(parsed->server);
        const auto port = parsed->port ? parsePort(*parsed->port) : kDefaultPort;
        const bool succeeded =
            host && port && platform.sendRequest(buildRequestUrl(*host, *port, platform.gatherFacts()));
        if (parsed->showResult) {
            if (succeeded) {
                platform.showInformation("Connection to server succeeded");
                return 0;
            }
            std::string message = "Connection to server failed";
            const std::string reason = !host  ? "\"" + parsed->server + "\" is not a host name or address."
                                       : port ? platform.lastFailureReason()
                                              : std::string();
            if (!reason.empty())
                message += std::string(kLineBreak) + reason;
            platform.showError(message);
        }
    } catch (...) {
        // A logon script must never see this program fail: every failure ends it quietly.
    }
    return 0;
}

} // namespace orv::trigger
