#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orv::setup {

// The web server's directory-service objects as the site helpers use them. Every member may
// throw: a failure of the object model ends the search or the creation at hand.

using PropertyValue = std::variant<std::string, bool, int>;

// A web site object being configured.
class WebSiteObject {
public:
    virtual ~WebSiteObject() = default;
    virtual void setProperty(std::string_view name, const PropertyValue& value) = 0;
    virtual void call(std::string_view method) = 0;
};

// A child of the web service, as its enumeration yields it.
class WebServiceChild {
public:
    virtual ~WebServiceChild() = default;
    virtual std::string className() = 0;
    virtual std::string name() = 0;
    // The physical directory of the child's root directory object.
    virtual std::string rootDirectoryPath() = 0;
    virtual std::vector<std::string> serverBindings() = 0;
};

class WebService {
public:
    virtual ~WebService() = default;
    // The next child of the enumeration, nullptr after the last.
    virtual std::unique_ptr<WebServiceChild> nextChild() = 0;
    // Creates a site with one binding and returns its number.
    virtual int createNewSite(std::string_view description, std::string_view binding, std::string_view rootPath) = 0;
    virtual std::unique_ptr<WebSiteObject> webServer(int siteNumber) = 0;
};

// What the helpers need of this computer.
class WebServerHost {
public:
    virtual ~WebServerHost() = default;
    virtual std::unique_ptr<WebService> bindWebService() = 0;
    virtual bool directoryExists(const std::string& path) = 0;
};

inline constexpr int kDefaultHttpPort = 80;

// The number of the first web site whose root directory exists; failing that, the number of a
// newly created "Default Web Site" on port 80; 0 when neither works out.
int findOrCreateDefaultSite(WebServerHost& host);

// The TCP port of the first binding of the given site; 80 when it can't be determined.
int webSiteTcpPort(WebServerHost& host, int siteNumber);

// The port of a binding "address:port:host name"; nullopt without a second colon or a number.
std::optional<int> portOfBinding(std::string_view binding);

// A site's name read as a number and truncated to an integer; nullopt when it is none.
std::optional<int> truncatedSiteNumber(std::string_view name);

} // namespace orv::setup
