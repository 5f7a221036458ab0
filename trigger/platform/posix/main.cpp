// orvtrigger for Linux and macOS clients: the same request as on Windows, with the values
// taken from the POSIX system; messages go to standard output and standard error.

#include "core/samba_config.h"
#include "core/scan_request.h"
#include "platform/http_request.h"
#include "text/ascii.h"
#include "text/trim.h"
#include "text/windows1252.h"

#include <curl/curl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace orv::trigger {
namespace {

constexpr std::size_t kNetbiosNameLength = 15;

std::optional<std::string> computerName()
{
    // Zero-filled and offered one byte short, so the name ends with a NUL even if gethostname cuts
    // it.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return std::nullopt;
    // The first label of the host name, cut to the length of a NetBIOS name.
    const std::string_view hostName(host);
    // Without a dot, find gives npos and the length limit decides. "build-server-0001.lan" becomes
    // "build-server-00", in capitals after the next step.
    std::string name(hostName.substr(0, std::min(hostName.find('.'), kNetbiosNameLength)));
    std::ranges::transform(name, name.begin(), asciiUpper);
    // A host name that is empty or starts with a dot leaves nothing to send.
    if (name.empty())
        return std::nullopt;
    return utf8ToWindows1252(name);
}

// The first file that names a workgroup decides. One that can't be opened, or that has no
// workgroup, passes the search on to the next path, and kUnknownDomain is the last resort.
std::string domain()
{
    for (const char* path : {"/etc/samba/smb.conf", "/usr/local/etc/smb.conf", "/etc/smb.conf"}) {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            continue;
        std::ostringstream text;
        text << file.rdbuf();
        if (const auto workgroup = sambaWorkgroup(text.str()))
            return utf8ToWindows1252(*workgroup);
    }
    return std::string(kUnknownDomain);
}

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, so the callers' fallbacks apply to it too.
    if (!value || !*value)
        return std::nullopt;
    return utf8ToWindows1252(trimBlanksAndControls(std::string_view(value)));
}

// getlogin needs a login session and can fail without one, for instance in a background job; the
// account of the effective user ID then supplies the name.
std::optional<std::string> loginName()
{
    if (const char* name = getlogin(); name && *name)
        return utf8ToWindows1252(name);
    if (const passwd* account = getpwuid(geteuid()); account && account->pw_name)
        return utf8ToWindows1252(account->pw_name);
    return std::nullopt;
}

class PosixTriggerPlatform final : public TriggerPlatform {
public:
    ScanFacts gatherFacts() override
    {
        ScanFacts facts;
        facts.computer = computerName();
        facts.domain = domain();
        // As on Windows, an unset variable leaves its reference unexpanded.
        facts.userDomain = environmentValue("USERDOMAIN").value_or("%USERDOMAIN%");
        // The environment goes first, so a USERNAME set for the process overrides the login name.
        facts.user = environmentValue("USERNAME");
        if (!facts.user)
            facts.user = loginName();
        return facts;
    }

    bool sendRequest(const std::string& url) override
    {
        m_outcome = httpGet(url);
        return m_outcome.succeeded();
    }
    std::string lastFailureReason() const override { return failureReason(m_outcome); }
    void showInformation(const std::string& text) override { std::cout << text << std::endl; }
    void showError(const std::string& text) override { std::cerr << text << std::endl; }

private:
    RequestOutcome m_outcome;
};

} // namespace
} // namespace orv::trigger

int main(int argc, char* argv[])
{
    // Global set-up must come before the first handle and clean-up after the last one. sendHttpGet
    // releases its handle before it returns, and runScanRequest lets no exception out, so the
    // clean-up below is reached.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Skips the program name; if argc is 0 the range is empty rather than reversed, and the usage
    // text is shown.
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    orv::trigger::PosixTriggerPlatform platform;
    orv::trigger::runScanRequest(arguments, platform);
    curl_global_cleanup();
    return 0;
}
