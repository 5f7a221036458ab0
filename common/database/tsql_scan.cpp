/*
 * Walks T-SQL text in one loop that picks its branch from three members: the line comment flag,
 * the block comment depth and the closing character of quoted text. At most one of them is set at
 * a time; with none set the walk stands in code. Each branch searches for the next character that
 * could change its state. The state outlives the call, so the next piece given to walk() or
 * toNextGo() goes on from there.
 */
#include "database/tsql_scan.h"

#include <type_traits>

namespace orv {
namespace {

template <typename Char>
bool isWordCharacter(Char c)
{
    // char may be signed, so UTF-8 bytes from 0x80 up are compared unsigned; they count as word
    // characters, so GO next to an accented letter is not a GO.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@'
           || c == '#' || c == '$' || static_cast<std::make_unsigned_t<Char>>(c) >= 0x80;
}

template <typename Char>
bool isGoAt(std::basic_string_view<Char> text, std::size_t at)
{
    // CATEGORY and GO_1 hold no GO of their own, while "go;" does.
    return at + 2 <= text.size() && (text[at] == 'G' || text[at] == 'g') && (text[at + 1] == 'O' || text[at + 1] == 'o')
           && (at == 0 || !isWordCharacter(text[at - 1])) && (at + 2 == text.size() || !isWordCharacter(text[at + 2]));
}

// The characters that can change the walk's state, or start a GO, in each state.
template <typename Char>
struct Marks {
    // find_first_of takes these as C strings, so the closing 0 ends the set.
    static constexpr Char code[] = {'\'', '"', '[', '-', '/', 0};
    static constexpr Char codeOrGo[] = {'\'', '"', '[', '-', '/', 'G', 'g', 0};
    static constexpr Char blockComment[] = {'/', '*', 0};
};

} // namespace

template <typename Char>
std::size_t TsqlScan::advance(std::basic_string_view<Char> text, std::size_t from, bool stopAtGo)
{
    const auto next = [&](std::size_t at) { return at + 1 < text.size() ? text[at + 1] : Char(0); };
    std::size_t i = from;
    while (i < text.size()) {
        if (m_lineComment) {
            i = text.find(Char('\n'), i);
            if (i == text.npos)
                return text.size();
            m_lineComment = false;
            ++i;
        } else if (m_depth > 0) {
            i = text.find_first_of(Marks<Char>::blockComment, i);
            if (i == text.npos)
                return text.size();
            if (text[i] == '/' && next(i) == '*') {
                ++m_depth;
                i += 2;
            } else if (text[i] == '*' && next(i) == '/') {
                --m_depth;
                i += 2;
            } else {
                ++i;
            }
        } else if (m_closing != 0) {
            i = text.find(Char(m_closing), i);
            if (i == text.npos)
                return text.size();
            if (next(i) == Char(m_closing)) {
                i += 2; // a doubled closing character stands for itself
            } else {
                m_closing = 0;
                ++i;
            }
        } else {
            i = text.find_first_of(stopAtGo ? Marks<Char>::codeOrGo : Marks<Char>::code, i);
            if (i == text.npos)
                return text.size();
            const Char c = text[i];
            if (c == '\'' || c == '"' || c == '[') {
                m_closing = c == '[' ? u']' : char16_t(c);
                ++i;
            } else if (c == '-' && next(i) == '-') {
                m_lineComment = true;
                i += 2;
            } else if (c == '/' && next(i) == '*') {
                m_depth = 1;
                i += 2;
            } else if (isGoAt(text, i)) {
                // Returned without stepping over GO: a caller that goes on must pass a position
                // behind it, or gets the same one again.
                return i;
            } else {
                ++i;
            }
        }
    }
    return text.size();
}

std::size_t TsqlScan::toNextGo(std::string_view text, std::size_t from)
{
    return advance(text, from, true);
}

void TsqlScan::walk(std::u16string_view piece)
{
    advance(piece, 0, false);
}

} // namespace orv
