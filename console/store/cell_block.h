#pragma once

#include "store/flat_rows.h"

#include <QVariant>

#include <string>
#include <vector>

namespace orv::console {

// Cells of a block of rows as a reader hands them over, kept as they came until the thread that
// owns the rows adds them there: the reader's thread spends its time on the database, the
// owner's on keeping the rows, and neither touches what the other works on.
class CellBlock {
public:
    void appendNull();
    void appendInteger(qint64 value, QMetaType::Type type = QMetaType::LongLong);
    void appendUtf8(const char* text, int bytes);
    void appendUtf16(const char16_t* text, qsizetype units);
    void append(const QVariant& value);

    bool isEmpty() const { return m_cells.empty(); }
    // Appends the cells, in the order they came, to rows.
    void addTo(FlatRows::Builder& rows) const;

private:
    enum class Kind : std::uint8_t { Null, Integer, Utf8, Value };
    struct Cell {
        Kind kind;
        QMetaType::Type type; // of an integer
        qint64 value;         // an integer, or where a text starts in m_texts, or a value's index
        std::uint32_t bytes;  // of a text
    };

    std::vector<Cell> m_cells;
    std::string m_texts;
    std::vector<QVariant> m_values;
};

} // namespace orv::console
