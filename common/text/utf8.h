#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv {

// Decodes one UTF-8 sequence at the front of text and removes it. nullopt for an invalid
// sequence (overlong, surrogate, out of range, truncated), of which exactly one byte is removed.
std::optional<char32_t> takeUtf8CodePoint(std::string_view& text);

// Appends the UTF-8 encoding of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

} // namespace orv
