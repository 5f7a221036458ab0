#include "core/ini_text.h"

#include "text/ascii.h"
#include "text/trim.h"
#include "text/utf16.h"
#include "text/utf8.h"
#include "text/windows1252.h"

#include <algorithm>
#include <vector>

namespace orv::console {
namespace {

struct Line {
    std::string_view content; // without its line break
    // Also the start of the next line; for a last line without a break it is the size of the text.
    std::size_t end = 0;      // offset just past its line break
};

// Lines end with CR LF, LF or a CR alone, as each editor writes them.
std::vector<Line> splitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto lineBreak = text.find_first_of("\r\n", start);
        if (lineBreak == std::string_view::npos) {
            lines.push_back({text.substr(start), text.size()});
            break;
        }
        const bool crLf = text[lineBreak] == '\r' && lineBreak + 1 < text.size() && text[lineBreak + 1] == '\n';
        const auto next = lineBreak + (crLf ? 2 : 1);
        lines.push_back({text.substr(start, lineBreak - start), next});
        start = next;
    }
    return lines;
}

// The section a header line opens, or nullopt when the line is no header.
std::optional<std::string_view> sectionName(std::string_view line)
{
    line = trimBlanksAndControls(line);
    if (!line.starts_with('['))
        return std::nullopt;
    const auto close = line.find(']');
    // For "[ab]" the bracket is at 3, so 2 characters are taken. With no closing bracket the rest
    // of the line is the name, as substr() cuts an excessive count short.
    return trimBlanksAndControls(line.substr(1, close == std::string_view::npos ? line.size() : close - 1));
}

bool isComment(std::string_view line)
{
    line = trimBlanksAndControls(line);
    return line.starts_with(';') || line.starts_with('#');
}

// The value part of a "key=value" line when its key is the one wanted.
std::optional<std::string_view> valueOf(std::string_view line, std::string_view key)
{
    if (isComment(line))
        return std::nullopt;
    // The first equals sign divides the line, so the value may contain more of them.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos
        || !equalsIgnoringAsciiCase(trimBlanksAndControls(line.substr(0, equals)), key))
        return std::nullopt;
    return line.substr(equals + 1);
}

// Where a section's lines are: [first, last) in line numbers, the header excluded.
struct SectionSpan {
    std::size_t first = 0;
    std::size_t last = 0;
};

// If a section appears twice only the first is found, and keys in the second are neither read nor
// changed.
std::optional<SectionSpan> findSection(const std::vector<Line>& lines, std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i].content);
        if (!name || !equalsIgnoringAsciiCase(*name, section))
            continue;
        std::size_t last = i + 1;
        while (last < lines.size() && !sectionName(lines[last].content))
            ++last;
        return SectionSpan{i + 1, last};
    }
    return std::nullopt;
}

// The text's first line break, so that added lines end as the others do; CR LF in a text without any.
std::string_view lineBreakOf(std::string_view text)
{
    const auto lineBreak = text.find_first_of("\r\n");
    if (lineBreak == std::string_view::npos || text.substr(lineBreak, 2) == "\r\n")
        return "\r\n";
    return text[lineBreak] == '\n' ? "\n" : "\r";
}

bool endsWithLineBreak(std::string_view text)
{
    return text.ends_with('\n') || text.ends_with('\r');
}

// Line breaks become blanks, since they would split the entry. Quotes protect outer blanks and a
// leading quote: "a" with its quotes is stored as ""a"", and iniValue() takes off just the outer
// pair.
std::string storedForm(std::string_view value)
{
    std::string stored(value);
    std::ranges::replace(stored, '\r', ' ');
    std::ranges::replace(stored, '\n', ' ');
    const bool needsQuotes =
        !stored.empty()
        && (static_cast<unsigned char>(stored.front()) <= 0x20 || static_cast<unsigned char>(stored.back()) <= 0x20
            || stored.front() == '"' || stored.front() == '\'');
    return needsQuotes ? '"' + stored + '"' : stored;
}

} // namespace

std::optional<std::string> iniValue(std::string_view text, std::string_view section, std::string_view key)
{
    const auto lines = splitLines(text);
    const auto span = findSection(lines, section);
    if (!span)
        return std::nullopt;
    for (std::size_t i = span->first; i < span->last; ++i) {
        if (const auto raw = valueOf(lines[i].content, key)) {
            auto value = trimBlanksAndControls(*raw);
            // The length check keeps a lone quote from counting as both ends of a pair.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
    }
    return std::nullopt;
}

std::vector<std::string> iniKeys(std::string_view text, std::string_view section)
{
    std::vector<std::string> keys;
    const auto lines = splitLines(text);
    const auto span = findSection(lines, section);
    if (!span)
        return keys;
    for (std::size_t i = span->first; i < span->last; ++i) {
        const auto line = lines[i].content;
        const auto equals = line.find('=');
        if (isComment(line) || equals == std::string_view::npos)
            continue;
        const auto key = trimBlanksAndControls(line.substr(0, equals));
        if (!key.empty() && std::ranges::none_of(keys, [key](const std::string& known) {
                return equalsIgnoringAsciiCase(known, key);
            }))
            keys.emplace_back(key);
    }
    return keys;
}

std::string withIniValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    const auto lineBreak = lineBreakOf(text);
    const auto keyLine = std::string(key) + "=" + storedForm(value);
    const auto lines = splitLines(text);
    const auto startOf = [&lines](std::size_t index) { return index == 0 ? 0 : lines[index - 1].end; };

    const auto span = findSection(lines, section);
    if (!span) {
        std::string result(text);
        if (!result.empty() && !endsWithLineBreak(result))
            result += lineBreak;
        result += "[" + std::string(section) + "]" + std::string(lineBreak) + keyLine + std::string(lineBreak);
        return result;
    }
    for (std::size_t i = span->first; i < span->last; ++i) {
        if (valueOf(lines[i].content, key)) {
            const auto begin = startOf(i);
            return std::string(text.substr(0, begin)) + keyLine
                   + std::string(text.substr(begin + lines[i].content.size()));
        }
    }
    // After the section's last non-blank line, so that blank lines before the next section stay.
    auto insertAfter = span->first;
    for (std::size_t i = span->first; i < span->last; ++i) {
        if (!trimBlanksAndControls(lines[i].content).empty())
            insertAfter = i + 1;
    }
    std::string result(text.substr(0, startOf(insertAfter)));
    if (!result.empty() && !endsWithLineBreak(result))
        result += lineBreak;
    result += keyLine + std::string(lineBreak);
    result += text.substr(startOf(insertAfter));
    return result;
}

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

// Valid UTF-8 with at least one character beyond ASCII: a file in Windows-1252 rarely is.
bool isUtf8BeyondAscii(std::string_view bytes)
{
    bool beyondAscii = false;
    while (!bytes.empty()) {
        const auto codePoint = takeUtf8CodePoint(bytes);
        if (!codePoint)
            return false;
        beyondAscii = beyondAscii || *codePoint >= 0x80;
    }
    return beyondAscii;
}

// Windows-1252's bytes for the text, or nullopt when it holds a character the code page lacks.
std::optional<std::string> windows1252Of(std::string_view utf8)
{
    std::string bytes;
    bytes.reserve(utf8.size());
    while (!utf8.empty()) {
        const auto codePoint = takeUtf8CodePoint(utf8);
        const auto byte = codePoint ? windows1252Byte(*codePoint) : std::nullopt;
        if (!byte)
            return std::nullopt;
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

std::string utf16WithBom(std::string_view utf8)
{
    std::string bytes(kUtf16LeBom);
    for (const char16_t unit : utf8ToUtf16(utf8)) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

} // namespace

IniText decodedIni(std::string_view bytes)
{
    if (bytes.starts_with(kUtf16LeBom)) {
        bytes.remove_prefix(kUtf16LeBom.size());
        std::u16string units;
        units.reserve(bytes.size() / 2 + 1);
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])
                                                  | static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (bytes.size() % 2 != 0)
            units.push_back(u'\uFFFD');
        return {utf16ToUtf8(units), IniEncoding::Utf16WithBom};
    }
    if (bytes.starts_with(kUtf8Bom))
        return {std::string(bytes.substr(kUtf8Bom.size())), IniEncoding::Utf8WithBom};
    if (isUtf8BeyondAscii(bytes))
        return {std::string(bytes), IniEncoding::Utf8};
    return {windows1252ToUtf8(bytes), IniEncoding::Ansi};
}

std::string encodedIni(const IniText& ini)
{
    switch (ini.encoding) {
    case IniEncoding::Ansi:
        // Bytes that would read back as UTF-8 (such as "Ã©") would come back as other text.
        if (auto bytes = windows1252Of(ini.text); bytes && !isUtf8BeyondAscii(*bytes))
            return std::move(*bytes);
        return utf16WithBom(ini.text);
    case IniEncoding::Utf8: return ini.text;
    case IniEncoding::Utf8WithBom: return std::string(kUtf8Bom) + ini.text;
    case IniEncoding::Utf16WithBom: return utf16WithBom(ini.text);
    }
    return ini.text;
}

} // namespace orv::console
