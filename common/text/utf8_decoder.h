#pragma once

#include <optional>
#include <string_view>

namespace orv {

// Decodes one UTF-8 sequence at the front of text and removes it. nullopt for an invalid
// sequence (overlong, surrogate, out of range, truncated), of which exactly one byte is removed.
std::optional<char32_t> takeUtf8CodePoint(std::string_view& text);

} // namespace orv
