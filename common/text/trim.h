#pragma once

#include <string_view>

namespace orv {

// Removes leading and trailing blanks and control characters (every code unit up to U+0020),
// the trimming rule Windows programs of this family apply to user-supplied text.
template <typename Char>
constexpr std::basic_string_view<Char> trimBlanksAndControls(std::basic_string_view<Char> text)
{
    const auto isBlankOrControl = [](Char c) { return static_cast<unsigned>(c) <= 0x20u; };
    while (!text.empty() && isBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace orv
