/*
 * Finds or creates a usable web site and reads a site's port, all through the abstract
 * WebServerHost. Both public entry points bind the web service, walk its children and turn
 * exceptions into a fixed result. The two parsers at the end report bad text as nullopt, which
 * siteNumberOf turns into an exception that ends the walk.
 */
#include "core/web_sites.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace orv::setup {
namespace {

constexpr std::string_view kWebSiteClass = "IIsWebServer";
constexpr std::string_view kDefaultSiteName = "Default Web Site";

int siteNumberOf(WebServiceChild& child)
{
    const auto number = truncatedSiteNumber(child.name());
    if (!number)
        throw std::invalid_argument("a web site's name is not a number");
    return *number;
}

int firstSiteWithExistingRoot(WebService& service, WebServerHost& host)
{
    while (auto child = service.nextChild()) {
        if (child->className() != kWebSiteClass)
            continue;
        // The name is parsed only once the directory is known to exist, so odd names of sites
        // passed over don't stop the search.
        if (host.directoryExists(child->rootDirectoryPath()))
            return siteNumberOf(*child);
    }
    return 0;
}

int createDefaultSite(WebService& service)
{
    const int number = service.createNewSite(kDefaultSiteName, ":80:", "C:\\Inetpub\\wwwroot");
    const auto site = service.webServer(number);
    site->setProperty("AppFriendlyName", std::string(kDefaultSiteName));
    // ADSI holds property values in a local cache until SetInfo saves them, so each group is saved
    // before the site is started.
    site->call("SetInfo");
    site->setProperty("DefaultDoc", std::string("default.aspx"));
    site->setProperty("EnableDefaultDoc", true);
    site->call("SetInfo");
    site->setProperty("AccessRead", true);
    site->setProperty("AccessScript", true);
    site->setProperty("AccessWrite", false);
    site->setProperty("AuthAnonymous", true);
    site->setProperty("AppIsolated", 2); // pooled
    site->call("SetInfo");
    site->call("start");
    return number;
}

} // namespace

int findOrCreateDefaultSite(WebServerHost& host)
{
    std::unique_ptr<WebService> service;
    try {
        service = host.bindWebService();
        if (const int found = firstSiteWithExistingRoot(*service, host); found != 0)
            return found;
    } catch (...) {
        // No usable site found: create one below.
    }
    try {
        // A service bound before the search failed is used again; only a failed bind is repeated.
        if (!service)
            service = host.bindWebService();
        return createDefaultSite(*service);
    } catch (...) {
        return 0;
    }
}

int webSiteTcpPort(WebServerHost& host, int siteNumber)
{
    try {
        const auto service = host.bindWebService();
        while (auto child = service->nextChild()) {
            // The class is tested first because siteNumberOf throws on a name that is no number,
            // which would end the search with port 80.
            if (child->className() != kWebSiteClass || siteNumberOf(*child) != siteNumber)
                continue;
            const auto bindings = child->serverBindings();
            if (bindings.empty())
                return kDefaultHttpPort;
            return portOfBinding(bindings.front()).value_or(kDefaultHttpPort);
        }
    } catch (...) {
        // The search ends; the default port stands.
    }
    return kDefaultHttpPort;
}

std::optional<int> portOfBinding(std::string_view binding)
{
    const auto firstColon = binding.find(':');
    if (firstColon == std::string_view::npos)
        return std::nullopt;
    const auto rest = binding.substr(firstColon + 1);
    const auto secondColon = rest.find(':');
    if (secondColon == std::string_view::npos)
        return std::nullopt;
    const auto port = rest.substr(0, secondColon);
    int value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The number must fill the whole field: ":80:" gives 80, while "::" and ":80a:" give nullopt.
    if (error != std::errc() || end != port.data() + port.size())
        return std::nullopt;
    return value;
}

std::optional<int> truncatedSiteNumber(std::string_view name)
{
    double value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // from_chars also accepts "inf" and "nan", hence the isfinite test.
    if (name.empty() || error != std::errc() || end != name.data() + name.size() || !std::isfinite(value))
        return std::nullopt;
    const double truncated = std::trunc(value);
    // The range is checked before the cast, since converting a double that doesn't fit an int is
    // undefined. "1.9" becomes 1.
    if (truncated < std::numeric_limits<int>::min() || truncated > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(truncated);
}

} // namespace orv::setup
