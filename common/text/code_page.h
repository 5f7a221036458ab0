#pragma once

#include <optional>
#include <string_view>

namespace orv {

// Windows' number for UTF-8, which holds every character.
inline constexpr unsigned kUtf8CodePage = 65001;

// The first character of UTF-16 text that the code page cannot hold, so that text bound for a
// single-byte column is refused before a driver or the database turns it into '?' or nothing.
// Code pages other than 1252 and UTF-8 are asked of the system (Windows' own tables, iconv
// elsewhere); one the system does not know holds nothing but ASCII.
std::optional<char32_t> firstCharacterOutside(std::u16string_view text, unsigned codePage);

} // namespace orv
