#pragma once

#include <cstddef>
#include <string_view>

namespace orv {

// A walk through T-SQL text that knows whether it stands in code, in quoted text ('...', "...",
// [...], in which a doubled closing character stands for itself) or in a comment (-- to the end of
// its line, and /* */, which nest: a comment ends only at the */ that closes its own /*). The
// text may come in pieces, each ending where the text ends or at a line break, so that no mark is
// cut in two.
class TsqlScan {
public:
    bool inCode() const { return m_closing == 0 && m_depth == 0 && !m_lineComment; }

    // Walks from `from` to the next word GO (any letter case) that stands as a word of its own in
    // code and returns its position, before the GO; without one, walks to the end and returns the
    // text's size.
    std::size_t toNextGo(std::string_view text, std::size_t from);
    // Walks over the whole of a piece.
    void walk(std::u16string_view piece);
    // The line break between two pieces that were lines: it ends a -- comment.
    void endLine() { m_lineComment = false; }

private:
    template <typename Char>
    std::size_t advance(std::basic_string_view<Char> text, std::size_t from, bool stopAtGo);

    char16_t m_closing = 0; // the character that ends the quoted text the walk is in
    int m_depth = 0;        // how deep in /* */ comments
    bool m_lineComment = false;
};

} // namespace orv
