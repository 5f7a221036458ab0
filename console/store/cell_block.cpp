/*
 * Keeps each cell as a small record in order of arrival, with texts end to end as UTF-8 in one
 * string and other values in a list. A cell holds an offset or index rather than a pointer,
 * because both stores may move as they grow. addTo replays the cells into the rows and leaves the
 * block as it was.
 */
#include "store/cell_block.h"

namespace orv::console {

void CellBlock::appendNull()
{
    m_cells.push_back({Kind::Null, QMetaType::UnknownType, 0, 0});
}

void CellBlock::appendInteger(qint64 value, QMetaType::Type type)
{
    m_cells.push_back({Kind::Integer, type, value, 0});
}

void CellBlock::appendUtf8(const char* text, int bytes)
{
    m_cells.push_back({Kind::Utf8, QMetaType::UnknownType, qint64(m_texts.size()), std::uint32_t(bytes)});
    m_texts.append(text, std::size_t(bytes));
}

// Most texts are ASCII, which converts byte for byte.
void CellBlock::appendUtf16(const char16_t* text, qsizetype units)
{
    const std::size_t start = m_texts.size();
    for (qsizetype i = 0; i < units; ++i) {
        if (text[i] >= 0x80) {
            // Drops the ASCII part already copied and converts the whole text again: for "abé",
            // two bytes go and four come in.
            m_texts.resize(start);
            const QByteArray utf8 = QStringView(text, units).toUtf8();
            m_texts.append(utf8.constData(), std::size_t(utf8.size()));
            break;
        }
        m_texts.push_back(char(text[i]));
    }
    m_cells.push_back({Kind::Utf8, QMetaType::UnknownType, qint64(start), std::uint32_t(m_texts.size() - start)});
}

void CellBlock::append(const QVariant& value)
{
    m_cells.push_back({Kind::Value, QMetaType::UnknownType, qint64(m_values.size()), 0});
    m_values.push_back(value);
}

void CellBlock::addTo(FlatRows::Builder& rows) const
{
    for (const Cell& cell : m_cells) {
        switch (cell.kind) {
        case Kind::Null: rows.appendNull(); break;
        case Kind::Integer: rows.appendInteger(cell.value, cell.type); break;
        case Kind::Utf8: rows.appendUtf8(m_texts.data() + cell.value, int(cell.bytes)); break;
        case Kind::Value: rows.append(m_values[std::size_t(cell.value)]); break;
        }
    }
}

} // namespace orv::console
