// smb.conf is outside input to the client on Linux and macOS.

#include "core/samba_config.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto workgroup = orv::trigger::sambaWorkgroup(std::string_view(reinterpret_cast<const char*>(data), size));
    if (workgroup && (workgroup->empty() || workgroup->size() > size))
        std::abort();
    return 0;
}
