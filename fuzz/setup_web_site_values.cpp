// Server bindings and site names come from the web server's configuration.

#include "core/web_sites.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto port = orv::setup::portOfBinding(text)) {
        const auto first = text.find(':');
        // A port needs a colon on both sides. With no colon at all, first + 1 wraps to 0 and the
        // search fails again, so this one test covers both cases.
        if (text.substr(first + 1).find(':') == std::string_view::npos)
            std::abort();
    }
    if (const auto number = orv::setup::truncatedSiteNumber(text); number && text.empty())
        std::abort();
    return 0;
}
