#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace orv::console {

// Texts kept one after another, each read back by its index. They lie in chunks of a fixed size,
// so that a long list grows without copying what it holds, and take one byte a character while
// every text fits Latin-1, as names and versions mostly do; the first that does not turns the
// store to UTF-16. A text never spans two chunks: one that does not fit the rest of a chunk starts
// the next, and one longer than a chunk has an allocation of its own.
class TextStore {
public:
    static constexpr std::uint32_t kChunkShift = 15;
    static constexpr std::uint32_t kChunkCharacters = 1u << kChunkShift;

    std::uint32_t size() const { return std::uint32_t(m_starts.size() - 1); }
    bool isLatin1() const { return !m_wide; }

    // Calls visit with the text as a QLatin1StringView or a QStringView, and gives what it gives.
    template <typename Visit>
    decltype(auto) visit(std::uint32_t index, Visit&& visit) const
    {
        const std::uint32_t start = m_starts[index];
        const std::uint32_t end = m_starts[index + 1];
        if (start == end) // an empty text needs no chunk
            return m_wide ? visit(QStringView(u"", qsizetype(0))) : visit(QLatin1StringView("", qsizetype(0)));
        const std::uint32_t chunk = start >> kChunkShift;
        const qsizetype length = qsizetype(std::min(end, m_ends[chunk]) - start);
        const std::uint32_t offset = start & (kChunkCharacters - 1);
        if (m_wide)
            return visit(QStringView(reinterpret_cast<const char16_t*>(m_chunks[chunk].get()) + offset, length));
        return visit(QLatin1StringView(m_chunks[chunk].get() + offset, length));
    }
    QString toString(std::uint32_t index) const
    {
        return visit(index, [](auto text) { return text.toString(); });
    }

    // Keeps the text, given in UTF-8, after the others; its index.
    std::uint32_t append(std::string_view utf8);
    // Gives back what the last chunk has not used, once every text is kept.
    void shrinkToFit();

private:
    void appendCharacters(const char* latin1, const char16_t* wide, std::uint32_t length);
    void widen();
    std::size_t characterBytes() const { return m_wide ? sizeof(char16_t) : 1; }

    // Chunk n holds the characters from n * kChunkCharacters on; a text longer than a chunk takes
    // the places of as many chunks, the first holding all of it and the others empty.
    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::vector<std::uint32_t> m_ends;      // where the last text of each chunk ends
    std::vector<std::uint32_t> m_starts{0}; // where each text starts, and where the next may
    bool m_wide = false;
};

} // namespace orv::console
