#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv::win {

// UTF-8 <-> UTF-16 for text that crosses between portable code and Windows' W functions.
std::wstring utf8ToWide(std::string_view utf8);
std::string wideToUtf8(std::wstring_view wide);

// Converts from the system's ANSI code page; throws when the text can't be converted.
std::wstring ansiToWide(std::string_view ansi);

// Converts to the system's ANSI code page; characters it can't represent become its default
// character. nullopt when the conversion itself fails.
std::optional<std::string> wideToAnsi(std::wstring_view wide);

} // namespace orv::win
