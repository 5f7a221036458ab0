/*
 * Appends texts to the chunked store and turns it from one byte a character to two when a text
 * needs it. append() picks the narrowest form of the UTF-8 it is given and passes it to
 * appendCharacters(), which finds room, copies the characters and records where the text ends and
 * the next may start. Positions count characters, not bytes, so widen() can replace the chunks
 * without touching m_starts or m_ends. shrinkToFit() comes last, since it takes away the spare
 * room that appending relies on.
 */
#include "store/text_store.h"

#include <algorithm>
#include <cstring>

namespace orv::console {
namespace {

void widenInto(char16_t* wide, const char* latin1, std::uint32_t length)
{
    // The cast through unsigned char matters where char is signed: 0xE9 would otherwise become
    // 0xFFE9 instead of 0x00E9.
    std::transform(latin1, latin1 + length, wide, [](char c) { return char16_t(static_cast<unsigned char>(c)); });
}

} // namespace

std::uint32_t TextStore::append(std::string_view utf8)
{
    const std::uint32_t index = size();
    // Bytes below 0x80 mean the same in UTF-8 and Latin-1, so they need no decoding, even when the
    // store is already wide.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        appendCharacters(utf8.data(), nullptr, std::uint32_t(utf8.size()));
        return index;
    }
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (!m_wide && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; })) {
        const QByteArray latin1 = text.toLatin1();
        appendCharacters(latin1.constData(), nullptr, std::uint32_t(latin1.size()));
    } else {
        appendCharacters(nullptr, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()));
    }
    return index;
}

// The characters come as Latin-1 or as UTF-16, whichever the caller has.
void TextStore::appendCharacters(const char* latin1, const char16_t* wide, std::uint32_t length)
{
    // Widening comes before the first use of characterBytes(), which changes with it.
    if (wide && !m_wide)
        widen();
    std::uint32_t start = m_starts.back();
    if (length > 0) {
        const std::uint32_t chunkStart = std::uint32_t(m_chunks.size()) << kChunkShift;
        // The first test holds when no chunk exists yet at start. The second keeps a text whole:
        // with start 32760 and length 10, the text moves to 32768 and 8 places stay unused.
        if (start == chunkStart || (start & (kChunkCharacters - 1)) + length > kChunkCharacters) {
            start = chunkStart;
            m_chunks.push_back(
                std::make_unique_for_overwrite<char[]>(std::max(length, kChunkCharacters) * characterBytes()));
            // A text of 70000 characters adds 69999 / 32768 = 2 null entries, so the index of a
            // chunk still follows from a position by shifting.
            m_chunks.resize(m_chunks.size() + (length - 1) / kChunkCharacters);
            m_ends.resize(m_chunks.size(), 0);
        }
        char* place = m_chunks[start >> kChunkShift].get() + (start & (kChunkCharacters - 1)) * characterBytes();
        if (!m_wide)
            std::memcpy(place, latin1, length);
        else if (wide)
            std::memcpy(place, wide, length * sizeof(char16_t));
        else
            widenInto(reinterpret_cast<char16_t*>(place), latin1, length);
        // The next text may move on to a new chunk, so its start does not tell where this one
        // ends; visit() takes the smaller of the two.
        m_ends[start >> kChunkShift] = start + length;
    }
    m_starts.back() = start;
    // After a text longer than a chunk, the next starts a chunk of its own.
    m_starts.push_back(length > kChunkCharacters ? std::uint32_t(m_chunks.size()) << kChunkShift : start + length);
}

void TextStore::widen()
{
    for (std::size_t chunk = 0; chunk < m_chunks.size(); ++chunk) {
        if (!m_chunks[chunk])
            continue;
        // For a text longer than a chunk this exceeds kChunkCharacters, hence the maximum below,
        // which also leaves a shorter chunk its full room.
        const std::uint32_t used = m_ends[chunk] - (std::uint32_t(chunk) << kChunkShift);
        auto wide = std::make_unique_for_overwrite<char[]>(std::max(used, kChunkCharacters) * sizeof(char16_t));
        widenInto(reinterpret_cast<char16_t*>(wide.get()), m_chunks[chunk].get(), used);
        m_chunks[chunk] = std::move(wide);
    }
    m_wide = true;
}

void TextStore::shrinkToFit()
{
    // The last entry is null after a text longer than a chunk, whose allocation already has its
    // exact length.
    if (!m_chunks.empty() && m_chunks.back()) {
        const std::uint32_t chunkStart = std::uint32_t(m_chunks.size() - 1) << kChunkShift;
        const std::size_t bytes = (m_ends.back() - chunkStart) * characterBytes();
        auto used = std::make_unique_for_overwrite<char[]>(bytes);
        std::memcpy(used.get(), m_chunks.back().get(), bytes);
        m_chunks.back() = std::move(used);
    }
    m_chunks.shrink_to_fit();
    m_ends.shrink_to_fit();
    m_starts.shrink_to_fit();
}

} // namespace orv::console
