#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv {

// Converts UTF-8 text to Windows-1252 bytes, the single-byte code page that stands in for the
// Windows ANSI code page where there is none. Characters the code page lacks, and bytes that
// are not valid UTF-8, become '?', as Windows' own best-fit-free conversion does.
std::string utf8ToWindows1252(std::string_view utf8);

// The byte of a character in Windows-1252; nothing for a character the code page lacks.
std::optional<unsigned char> windows1252Byte(char32_t codePoint);

// The other way: Windows-1252 bytes as UTF-8. The five bytes the code page leaves undefined
// stand for the C1 controls of the same number, as Windows itself maps them.
std::string windows1252ToUtf8(std::string_view bytes);

} // namespace orv
