/*
 * Checks how the default web site is found or created and how a site's port is read, using a fake
 * web server made of plain data. The code under test binds a service from the fake, walks its
 * children one by one and, if no site fits, creates and configures a new one through the same
 * service. Calls that would change a real server end up in one shared list, so a test can compare
 * the exact sequence or show that a lookup changed nothing. Small tables cover the parsing of
 * bindings and site names.
 */
#include "core/web_sites.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace orv::setup {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The tests fill this by position, so the order of the fields matters: class, name, root path,
// bindings.
struct Child {
    std::string className = "IIsWebServer";
    std::string name;
    std::optional<std::string> rootPath; // nullopt: the site has no root directory object
    std::vector<std::string> bindings;
};

// A web server made of plain data; every call that changes something is recorded.
class FakeWebServer final : public WebServerHost {
public:
    std::vector<Child> children;
    std::set<std::string> directories;
    // When false, binding the service throws, which fails both the search and the creation.
    bool bindable = true;
    int newSiteNumber = 3;
    std::string failingCall; // the recorded call that throws
    std::vector<std::string> calls;

    // The service keeps a reference to this fake and must not outlive it. Each new service starts
    // its walk at the first child again.
    std::unique_ptr<WebService> bindWebService() override
    {
        if (!bindable)
            throw std::runtime_error("no web service");
        return std::make_unique<Service>(*this);
    }
    bool directoryExists(const std::string& path) override { return directories.contains(path); }

private:
    void record(std::string call)
    {
        // The call is logged before it can throw, so a failing call is the last entry in the list.
        calls.push_back(call);
        if (call == failingCall)
            throw std::runtime_error("failed: " + call);
    }

    // Refers to an element of the children vector without copying it, so that vector must not
    // change while a child object is in use.
    class ChildObject final : public WebServiceChild {
    public:
        explicit ChildObject(const Child& child) : m_child(child) {}
        std::string className() override { return m_child.className; }
        std::string name() override { return m_child.name; }
        std::string rootDirectoryPath() override
        {
            // Lets a test tell a site without a root object, which throws, from a site whose path
            // merely names a directory that does not exist.
            if (!m_child.rootPath)
                throw std::runtime_error("no root directory object");
            return *m_child.rootPath;
        }
        std::vector<std::string> serverBindings() override { return m_child.bindings; }

    private:
        const Child& m_child;
    };

    class Site final : public WebSiteObject {
    public:
        explicit Site(FakeWebServer& server) : m_server(server) {}
        void setProperty(std::string_view name, const PropertyValue& value) override
        {
            // Writes the property as name=value, with quotes around strings only, so that the text
            // "true" and the flag true stay distinct: DefaultDoc="default.aspx" but
            // AccessRead=true.
            std::string text(name);
            text += '=';
            if (const auto* s = std::get_if<std::string>(&value))
                text += '"' + *s + '"';
            else if (const auto* b = std::get_if<bool>(&value))
                text += *b ? "true" : "false";
            else
                text += std::to_string(std::get<int>(value));
            m_server.record(text);
        }
        void call(std::string_view method) override { m_server.record(std::string(method)); }

    private:
        FakeWebServer& m_server;
    };

    class Service final : public WebService {
    public:
        explicit Service(FakeWebServer& server) : m_server(server) {}
        std::unique_ptr<WebServiceChild> nextChild() override
        {
            // A null pointer marks the end of the children, and asking again after the end gives
            // null again.
            if (m_next == m_server.children.size())
                return nullptr;
            return std::make_unique<ChildObject>(m_server.children[m_next++]);
        }
        int createNewSite(std::string_view description, std::string_view binding, std::string_view rootPath) override
        {
            m_server.record("CreateNewSite(" + std::string(description) + "," + std::string(binding) + ","
                            + std::string(rootPath) + ")");
            return m_server.newSiteNumber;
        }
        std::unique_ptr<WebSiteObject> webServer(int siteNumber) override
        {
            // The number becomes part of the entry, so the expected sequence also proves that the
            // number returned by createNewSite is the one used to fetch the site.
            m_server.record("GetObject(IIsWebServer," + std::to_string(siteNumber) + ")");
            return std::make_unique<Site>(m_server);
        }

    private:
        FakeWebServer& m_server;
        std::size_t m_next = 0;
    };
};

// The order is part of the contract. In ADSI, property changes stay in a local cache until SetInfo
// writes them, so each group of properties is followed by its own SetInfo, and the site is started
// only after the last one.
const std::vector<std::string> kCreationSequence = {
    "CreateNewSite(Default Web Site,:80:,C:\\Inetpub\\wwwroot)",
    "GetObject(IIsWebServer,3)",
    "AppFriendlyName=\"Default Web Site\"",
    "SetInfo",
    "DefaultDoc=\"default.aspx\"",
    "EnableDefaultDoc=true",
    "SetInfo",
    "AccessRead=true",
    "AccessScript=true",
    "AccessWrite=false",
    "AuthAnonymous=true",
    "AppIsolated=2",
    "SetInfo",
    "start",
};

TEST(DefaultWebSite, IsTheFirstSiteWhoseRootDirectoryExists)
{
    FakeWebServer server;
    // The filter entry has an existing directory but the wrong class, and site 1 has no directory
    // on disk. Site "2.0" is the first to pass both checks and its name becomes 2; site 5 would
    // fit too but comes later.
    server.children = {{"IIsFilters", "Filters", "C:\\Filters", {}},
                       {"IIsWebServer", "1", "C:\\missing", {":80:"}},
                       {"IIsWebServer", "2.0", "D:\\www", {":81:"}},
                       {"IIsWebServer", "5", "C:\\Inetpub\\wwwroot", {":82:"}}};
    server.directories = {"C:\\Filters", "D:\\www", "C:\\Inetpub\\wwwroot"};
    EXPECT_EQ(findOrCreateDefaultSite(server), 2);
    EXPECT_THAT(server.calls, IsEmpty());
}

TEST(DefaultWebSite, IsCreatedAndConfiguredWhenNoSiteHasItsDirectory)
{
    FakeWebServer server;
    server.children = {{"IIsWebServer", "1", "C:\\missing", {":80:"}}};
    EXPECT_EQ(findOrCreateDefaultSite(server), 3);
    EXPECT_EQ(server.calls, kCreationSequence);
}

TEST(DefaultWebSite, IsCreatedWhenTheSearchFails)
{
    FakeWebServer server;
    // Site 1 throws when asked for its root path, and that ends the whole search. Site 2 is never
    // considered although its directory exists, and a new site is created.
    server.children = {{"IIsWebServer", "1", std::nullopt, {}}, {"IIsWebServer", "2", "D:\\www", {}}};
    server.directories = {"D:\\www"};
    EXPECT_EQ(findOrCreateDefaultSite(server), 3);
    EXPECT_EQ(server.calls, kCreationSequence);

    FakeWebServer unnamed;
    // The directory exists, but "Default" gives no site number, so this site can't be returned
    // either.
    unnamed.children = {{"IIsWebServer", "Default", "D:\\www", {}}};
    unnamed.directories = {"D:\\www"};
    EXPECT_EQ(findOrCreateDefaultSite(unnamed), 3);
}

TEST(DefaultWebSite, IsZeroWhenCreationFailsAtAnyStep)
{
    FakeWebServer unbound;
    unbound.bindable = false;
    EXPECT_EQ(findOrCreateDefaultSite(unbound), 0);

    // Fails at the first call, at the first SetInfo (index 3) and at the final start. SetInfo
    // occurs three times with the same text, but the run stops at the first match.
    for (const auto& failing : {kCreationSequence.front(), kCreationSequence[3], kCreationSequence.back()}) {
        FakeWebServer server;
        server.failingCall = failing;
        EXPECT_EQ(findOrCreateDefaultSite(server), 0) << failing;
        EXPECT_EQ(server.calls.back(), failing); // nothing after the failure
    }
}

struct Binding {
    const char* text;
    std::optional<int> port;
};

class BindingPort : public testing::TestWithParam<Binding> {};

TEST_P(BindingPort, IsBetweenTheFirstTwoColons)
{
    EXPECT_EQ(portOfBinding(GetParam().text), GetParam().port) << GetParam().text;
}

// Without a second colon there is no port, so ":80" gives nothing. The text between the colons
// must be a number in full: ":80x:" is refused, as is 99999999999, which does not fit an int.
INSTANTIATE_TEST_SUITE_P(Table, BindingPort,
                         testing::Values(Binding{":80:", 80}, Binding{"10.0.0.5:8080:host", 8080},
                                         Binding{":443:www.acme.local", 443}, Binding{":80", std::nullopt},
                                         Binding{"80", std::nullopt}, Binding{"", std::nullopt},
                                         Binding{":http:", std::nullopt}, Binding{"::", std::nullopt},
                                         Binding{":80x:", std::nullopt}, Binding{":99999999999:", std::nullopt}));

// The name is read as a floating-point number and cut toward zero, so "-3.5" gives -3 and "1e3"
// gives 1000. Trailing characters, "nan" and values beyond the range of int give no number.
TEST(SiteNumber, IsTheNameTruncatedToAnInteger)
{
    EXPECT_EQ(truncatedSiteNumber("1"), 1);
    EXPECT_EQ(truncatedSiteNumber("12.7"), 12);
    EXPECT_EQ(truncatedSiteNumber("-3.5"), -3);
    EXPECT_EQ(truncatedSiteNumber("1e3"), 1000);
    EXPECT_EQ(truncatedSiteNumber(""), std::nullopt);
    EXPECT_EQ(truncatedSiteNumber("W3SVC"), std::nullopt);
    EXPECT_EQ(truncatedSiteNumber("1x"), std::nullopt);
    EXPECT_EQ(truncatedSiteNumber("nan"), std::nullopt);
    EXPECT_EQ(truncatedSiteNumber("1e300"), std::nullopt);
}

TEST(WebSitePort, IsThePortOfTheSitesFirstBinding)
{
    FakeWebServer server;
    // No site here has a root object, so asking for the root path would throw; the port lookup has
    // to work without it.
    server.children = {{"IIsFilters", "Filters", std::nullopt, {}},
                       {"IIsWebServer", "1", std::nullopt, {":80:"}},
                       {"IIsWebServer", "2", std::nullopt, {"10.0.0.5:8080:host", ":81:"}},
                       {"IIsWebServer", "3", std::nullopt, {}},
                       {"IIsWebServer", "4", std::nullopt, {":http:"}},
                       {"IIsWebServer", "x", std::nullopt, {":82:"}},
                       {"IIsWebServer", "6", std::nullopt, {":83:"}}};
    EXPECT_EQ(webSiteTcpPort(server, 1), 80);
    // Only the first binding counts, hence 8080 and not 81. This is also the one result that
    // differs from 80, the fallback for a missing site, a missing binding or an unreadable port.
    EXPECT_EQ(webSiteTcpPort(server, 2), 8080);
    EXPECT_EQ(webSiteTcpPort(server, 3), 80);
    EXPECT_EQ(webSiteTcpPort(server, 4), 80);
    EXPECT_EQ(webSiteTcpPort(server, 6), 80); // a name that is no number ends the search before it
    EXPECT_EQ(webSiteTcpPort(server, 9), 80);
    EXPECT_THAT(server.calls, IsEmpty());

    FakeWebServer unbound;
    unbound.bindable = false;
    EXPECT_EQ(webSiteTcpPort(unbound, 1), 80);
}

} // namespace
} // namespace orv::setup
