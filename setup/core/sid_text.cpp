/*
 * Formats a security identifier as bracketed text and recognizes one group by the end of such a
 * text.
 */
#include "core/sid_text.h"

#include <cstdio>

namespace orv::setup {

std::string handBuiltBracketedSidText(const std::array<std::uint8_t, 6>& authority,
                                      std::span<const std::uint32_t> subAuthorities)
{
    std::string text = "[S-1-";
    if (authority[0] != 0 || authority[1] != 0) {
        char hex[13];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X%02X%02X", authority[0], authority[1], authority[2],
                      authority[3], authority[4], authority[5]);
        text += hex;
    } else {
        // The authority's bytes are stored high byte first, so 0,0,0,0,0,5 gives 5.
        const std::uint32_t value = std::uint32_t{authority[2]} << 24 | std::uint32_t{authority[3]} << 16
                                    | std::uint32_t{authority[4]} << 8 | std::uint32_t{authority[5]};
        text += std::to_string(value);
    }
    for (const std::uint32_t subAuthority : subAuthorities) {
        text += '-';
        text += std::to_string(subAuthority);
    }
    text += ']';
    return text;
}

bool isDomainAdminsGroupText(std::string_view bracketedText)
{
    // The hyphen keeps an identifier such as 1512 from matching, and the length test turns away
    // the 14 characters of [S-1-5-32-512].
    return bracketedText.size() >= 16 && bracketedText.ends_with("-512]");
}

} // namespace orv::setup
