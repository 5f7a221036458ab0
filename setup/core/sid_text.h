#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orv::setup {

// The bracketed text of a security identifier built by hand, for systems without the
// system's own conversion: [S-1-<authority>-<sub-authority>...]. The revision is always
// written as 1. An authority that doesn't fit 32 bits is written as twelve upper-case
// hexadecimal digits.
std::string handBuiltBracketedSidText(const std::array<std::uint8_t, 6>& authority,
                                      std::span<const std::uint32_t> subAuthorities);

// Whether a bracketed SID text names a domain's administrators group: a relative identifier
// of 512, in a text long enough to leave out the short well-known SIDs.
bool isDomainAdminsGroupText(std::string_view bracketedText);

} // namespace orv::setup
