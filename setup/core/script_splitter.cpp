#include "core/script_splitter.h"

#include <algorithm>

namespace orv::setup {
namespace {

bool isWordCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@'
           || c == '#' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// The position just past the block comment that starts at `at`. T-SQL block comments nest:
// a comment ends only at the */ that closes its own /*.
std::size_t skipBlockComment(std::string_view script, std::size_t at)
{
    std::size_t depth = 1;
    std::size_t i = at + 2;
    while ((i = script.find_first_of("/*", i)) != std::string_view::npos && i + 1 < script.size()) {
        if (script[i] == '/' && script[i + 1] == '*') {
            ++depth;
            i += 2;
        } else if (script[i] == '*' && script[i + 1] == '/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return script.size();
}

// The position just past the quoted text or comment that starts at `at`.
std::size_t skipQuoted(std::string_view script, std::size_t at)
{
    const char opening = script[at];
    if (opening == '/')
        return skipBlockComment(script, at);
    if (opening == '-') {
        const auto end = script.find('\n', at + 2);
        return end == std::string_view::npos ? script.size() : end + 1;
    }
    const char closing = opening == '[' ? ']' : opening;
    for (std::size_t i = at + 1; i < script.size(); ++i) {
        if (script[i] != closing)
            continue;
        if (i + 1 < script.size() && script[i + 1] == closing) {
            ++i; // a doubled closing character stands for itself
            continue;
        }
        return i + 1;
    }
    return script.size();
}

bool startsQuoted(std::string_view script, std::size_t at)
{
    const char c = script[at];
    if (c == '\'' || c == '"' || c == '[')
        return true;
    const char next = at + 1 < script.size() ? script[at + 1] : '\0';
    return (c == '-' && next == '-') || (c == '/' && next == '*');
}

bool isGoAt(std::string_view script, std::size_t at)
{
    return at + 2 <= script.size() && (script[at] == 'G' || script[at] == 'g')
           && (script[at + 1] == 'O' || script[at + 1] == 'o') && (at == 0 || !isWordCharacter(script[at - 1]))
           && (at + 2 == script.size() || !isWordCharacter(script[at + 2]));
}

void keepStatement(std::vector<std::string_view>& statements, std::string_view statement)
{
    if (!std::ranges::all_of(statement, isBlank))
        statements.push_back(statement);
}

} // namespace

std::vector<std::string_view> splitAtGo(std::string_view script)
{
    std::vector<std::string_view> statements;
    std::size_t start = 0;
    // Only these characters can start quoted text, a comment or a GO: jump between them.
    constexpr std::string_view kInteresting = "'\"[-/Gg";
    std::size_t i = 0;
    while ((i = script.find_first_of(kInteresting, i)) != std::string_view::npos) {
        if (startsQuoted(script, i)) {
            i = skipQuoted(script, i);
        } else if (isGoAt(script, i)) {
            keepStatement(statements, script.substr(start, i - start));
            i += 2;
            start = i;
        } else {
            ++i;
        }
    }
    keepStatement(statements, script.substr(start));
    return statements;
}

} // namespace orv::setup
