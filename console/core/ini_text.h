#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv::console {

// Windows-style initialisation text, read and changed the way GetPrivateProfileString and
// WritePrivateProfileString do: section and key names match without regard to case, the
// first matching section and key count, and every other line stays exactly as it was.

// The value of key in section, blanks around it removed and one pair of enclosing quotes
// taken off; nullopt when the section or key is absent.
std::optional<std::string> iniValue(std::string_view text, std::string_view section, std::string_view key);

// The text with key in section set to value: the key's line replaced, or a line added at the
// end of the section, or the section added at the end. A value that would not read back as
// itself (blanks at either end, a quote at the start) is written in double quotes; line
// breaks in it become blanks, so that a value can never add lines of its own.
std::string withIniValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value);

} // namespace orv::console
