/*
 * Reads and changes single values in INI text held in memory, leaving the rest of the text as it
 * was. Both entry points split the text into lines, find the first section of the wanted name and
 * search it for the key, ignoring ASCII case in both names. Lines are views into the caller's text
 * with their offsets, so an edit can copy everything around the changed spot byte for byte.
 * Reading and writing share these helpers and so agree on which line holds a key.
 */
#include "core/ini_text.h"

#include "text/ascii.h"
#include "text/trim.h"

#include <algorithm>
#include <vector>

namespace orv::console {
namespace {

struct Line {
    std::string_view content; // without its line break
    // Also the start of the next line; for a last line without a break it is the size of the text.
    std::size_t end = 0;      // offset just past its line break
};

std::vector<Line> splitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto newline = text.find('\n', start);
        const auto next = newline == std::string_view::npos ? text.size() : newline + 1;
        auto content = text.substr(start, next - start);
        // The line feed has to go first, or the carriage return before it would not be at the end.
        if (content.ends_with('\n'))
            content.remove_suffix(1);
        if (content.ends_with('\r'))
            content.remove_suffix(1);
        lines.push_back({content, next});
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

std::string_view lineBreakOf(std::string_view text)
{
    const auto newline = text.find('\n');
    // The first line break decides for the whole text; a text without one gets CR LF.
    if (newline != std::string_view::npos && (newline == 0 || text[newline - 1] != '\r'))
        return "\n";
    return "\r\n";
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

std::string withIniValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    const auto lineBreak = lineBreakOf(text);
    const auto keyLine = std::string(key) + "=" + storedForm(value);
    const auto lines = splitLines(text);
    // Also valid for the index one past the last line, where it gives the end of the text.
    const auto startOf = [&lines](std::size_t index) { return index == 0 ? 0 : lines[index - 1].end; };

    const auto span = findSection(lines, section);
    if (!span) {
        std::string result(text);
        if (!result.empty() && !result.ends_with('\n'))
            result += lineBreak;
        result += "[" + std::string(section) + "]" + std::string(lineBreak) + keyLine + std::string(lineBreak);
        return result;
    }
    for (std::size_t i = span->first; i < span->last; ++i) {
        if (valueOf(lines[i].content, key)) {
            const auto begin = startOf(i);
            // Replaces the content alone, so the line keeps its own break. Indentation and the old
            // spelling of the key give way to the new entry.
            return std::string(text.substr(0, begin)) + keyLine
                   + std::string(text.substr(begin + lines[i].content.size()));
        }
    }
    // After the section's last non-blank line, so that blank lines before the next section stay.
    auto insertAfter = span->first;
    // In "[a]", "x=1", "" and "[b]" a new key for a goes to index 2, right below x=1. A section
    // with no such line takes it directly under its header.
    for (std::size_t i = span->first; i < span->last; ++i) {
        if (!trimBlanksAndControls(lines[i].content).empty())
            insertAfter = i + 1;
    }
    std::string result(text.substr(0, startOf(insertAfter)));
    // Needed when the line before ends the text without a break; the new entry would otherwise be
    // joined to it.
    if (!result.empty() && !result.ends_with('\n'))
        result += lineBreak;
    result += keyLine + std::string(lineBreak);
    result += text.substr(startOf(insertAfter));
    return result;
}

} // namespace orv::console
