#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv::trigger {

// The "workgroup" parameter of the [global] section of a Samba configuration text (smb.conf):
// the domain or workgroup of a Linux or macOS client. nullopt when it is absent or empty.
std::optional<std::string> sambaWorkgroup(std::string_view configuration);

} // namespace orv::trigger
