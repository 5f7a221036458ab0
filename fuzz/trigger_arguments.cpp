// The command line as a logon script may write it: NUL-separated arguments.

#include "core/scan_request.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Stands in for the real platform: it hands out fixed facts and keeps the requested address, so an
// empty url later means that no request was made.
class RecordingPlatform final : public orv::trigger::TriggerPlatform {
public:
    orv::trigger::ScanFacts gatherFacts() override { return {"PC", "ACME", std::nullopt, "u", std::nullopt}; }
    bool sendRequest(const std::string& requested) override
    {
        url = requested;
        // Reporting failure sends the run down its error path, which must still return 0.
        return false;
    }
    void showInformation(const std::string&) override {}
    void showError(const std::string&) override {}

    std::string url;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
    }
    RecordingPlatform platform;
    if (orv::trigger::runScanRequest(arguments, platform) != 0)
        std::abort();
    const bool sent = !platform.url.empty();
    const auto parsed = orv::trigger::parseArguments(arguments);
    const bool portRefused = parsed && parsed->port && !orv::trigger::parsePort(*parsed->port);
    const auto host = orv::trigger::urlHostOf(arguments[0]);
    if (sent != (!arguments[0].empty() && !portRefused && host))
        std::abort();
    if (!sent)
        return 0;
    // The host is a name, an address or a bracketed IPv6 address: nothing in it can start a port,
    // a path, a query or credentials of its own.
    const bool bracketed = host->starts_with('[') && host->ends_with(']');
    const std::string_view bare = bracketed ? std::string_view(*host).substr(1, host->size() - 2) : *host;
    if (bare.find_first_of(bracketed ? "/?#@%[] " : ":/?#@%[] ") != std::string_view::npos)
        std::abort();
    // Only a port from 1 to 65535, written as plain decimal digits, ever reaches the HTTP client.
    const std::string prefix = "http://" + *host + ":";
    const std::size_t portEnd = platform.url.find('/', prefix.size());
    if (!platform.url.starts_with(prefix) || portEnd == std::string::npos)
        std::abort();
    const std::string portText = platform.url.substr(prefix.size(), portEnd - prefix.size());
    const auto port = orv::trigger::parsePort(portText);
    if (!port || std::to_string(*port) != portText)
        std::abort();
    return 0;
}
