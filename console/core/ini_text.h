#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::console {

// Windows-style initialisation text, read and changed the way GetPrivateProfileString and
// WritePrivateProfileString do: section and key names match without regard to case, the
// first matching section and key count, and every other line stays exactly as it was.

// The value of key in section, blanks around it removed and one pair of enclosing quotes
// taken off; nullopt when the section or key is absent.
std::optional<std::string> iniValue(std::string_view text, std::string_view section, std::string_view key);

// The keys of section, each once, in the order they first appear; none when it is absent.
std::vector<std::string> iniKeys(std::string_view text, std::string_view section);

// The text with key in section set to value: the key's line replaced, or a line added at the
// end of the section, or the section added at the end. A value that would not read back as
// itself (blanks at either end, a quote at the start) is written in double quotes; line
// breaks in it become blanks, so that a value can never add lines of its own.
std::string withIniValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value);

// How a settings file's bytes stand for its text. Windows' own INI functions write the ANSI code
// page (Windows-1252 here), or UTF-16 after a byte order mark; editors may write UTF-8.
enum class IniEncoding { Ansi, Utf8, Utf8WithBom, Utf16WithBom };

struct IniText {
    std::string text; // UTF-8, without the byte order mark
    IniEncoding encoding = IniEncoding::Ansi;
};

// The file's text: after a byte order mark in its encoding (UTF-16 little-endian, as Windows
// writes it, or UTF-8); else UTF-8 when it is valid UTF-8 beyond ASCII; else Windows-1252.
IniText decodedIni(std::string_view bytes);

// The bytes that hold the text in the encoding it was read in, so that nothing else in the file
// changes. Text that Windows-1252 cannot hold, or whose Windows-1252 bytes would read back as
// UTF-8, is written as UTF-16 with its byte order mark, which Windows' INI functions read as well,
// rather than lose or change a character.
std::string encodedIni(const IniText& ini);

} // namespace orv::console
